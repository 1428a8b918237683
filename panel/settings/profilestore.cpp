/*
 * Stores profile slots in the profile settings file, one group per slot named by a prefix and the
 * slot number. Colour-matrix groups are copied between the live matrix file and the profile matrix
 * file. copyToSlots writes the current set-up and page state into other live camera slots and
 * marks them saved. Each function opens its own QSettings object, and writes reach the file when
 * that object is destroyed at the end of the function.
 */
#include "profilestore.h"

#include "settingsnames.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfiles, "vorel.profiles")

namespace profiles {

using namespace settings::names;

namespace {
QString group(int slot)
{
    // Slot 3 gives the prefix followed by "3", the same naming that profileMatrixGroup starts
    // with.
    return QLatin1String(kProfileGroupPrefix) + QString::number(slot);
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < settings::kProfileSlotCount;
}
}  // namespace

ProfileSlots profileSlots()
{
    ProfileSlots stored;
    auto s = settings::open(kProfileOrg, kProfileApp);
    // Both lists always hold kProfileSlotCount entries, and a slot without a group gives empty
    // strings.
    for (int n = 0; n < settings::kProfileSlotCount; ++n) {
        stored.names << s->value(group(n) + QLatin1Char('/') + QLatin1String(kProfileFileName)).toString();
        stored.links << s->value(group(n) + QLatin1Char('/') + QLatin1String(kViscaType)).toString();
    }
    return stored;
}

QStringList profileNames()
{
    return profileSlots().names;
}

bool hasProfile(int slot)
{
    // Without the profile file no slot has a profile, so the settings are not opened at all.
    if (!settings::fileExists(kProfileOrg, kProfileApp))
        return false;
    return settings::open(kProfileOrg, kProfileApp)->childGroups().contains(group(slot));
}

QString nameToStore(const QString &typed, const QString &radioCaption)
{
    // Saving with nothing typed over the slot captioned "NEWS" stores "NEWS".
    return typed.isEmpty() ? radioCaption : typed;
}

void saveProfile(int slot, const ProfileData &d)
{
    if (!validSlot(slot)) {
        // No radio button checked: no slot shows such a group, so writing one would only lose the save.
        qCWarning(lcProfiles) << "refusing to save into profile slot" << slot;
        return;
    }
    auto s = settings::open(kProfileOrg, kProfileApp);
    s->beginGroup(group(slot));
    settings::writePageState(*s, d.page, true);
    s->setValue(QLatin1String(kViscaType), d.setup.viscatype);
    s->setValue(QLatin1String(kIpString), d.setup.ipstring);
    s->setValue(QLatin1String(kCamModel), d.setup.cammodel);
    s->setValue(QLatin1String(kResolution), d.setup.resolution);
    s->setValue(QLatin1String(kFrameRate), d.setup.framerate);
    s->setValue(QLatin1String(kProfileFileName), d.filename);
}

std::optional<ProfileData> loadProfile(int slot)
{
    // Returns nothing for an invalid slot or a slot without a group; otherwise every field is read
    // from that slot's group.
    if (!validSlot(slot) || !hasProfile(slot))
        return std::nullopt;
    auto s = settings::open(kProfileOrg, kProfileApp);
    s->beginGroup(group(slot));
    ProfileData d;
    d.page = settings::readPageState(*s);
    d.setup.viscatype = s->value(QLatin1String(kViscaType)).toString();
    d.setup.ipstring = s->value(QLatin1String(kIpString)).toString();
    d.setup.cammodel = s->value(QLatin1String(kCamModel)).toString();
    d.setup.resolution = s->value(QLatin1String(kResolution)).toString();
    d.setup.framerate = s->value(QLatin1String(kFrameRate)).toString();
    d.filename = s->value(QLatin1String(kProfileFileName)).toString();
    return d;
}

bool matrixCopyAllowed(const QString &cammodel, const QString &viscatype, const QString &button18Text)
{
    // All three must hold: "Universal" on "485" with button text containing "Hold" passes, while
    // any "ip" link or the model "QX71*" fails.
    return cammodel != QLatin1String("QX71*") && viscatype != QLatin1String("ip") &&
           button18Text.contains(QLatin1String("Hold"));
}

void copyMatrixToProfile(int camAddress, int slot)
{
    // Pages run from 1 to kMatrixPageCount inclusive, and copyGroup copies key by key.
    for (int m = 1; m <= settings::kMatrixPageCount; ++m)
        settings::copyGroup(kLiveOrg, kMatrixApp, settings::matrixGroup(camAddress, m), kProfileOrg,
                            kProfileMatrixApp, settings::profileMatrixGroup(slot, m));
}

void copyMatrixFromProfile(int slot, int camAddress)
{
    for (int m = 1; m <= settings::kMatrixPageCount; ++m)
        settings::copyGroup(kProfileOrg, kProfileMatrixApp, settings::profileMatrixGroup(slot, m), kLiveOrg,
                            kMatrixApp, settings::matrixGroup(camAddress, m));
}

bool copyTargetUsable(int slot, const QString &currentViscatype, const QString &cameraCaption)
{
    // A camera button without a caption is never a target, whatever its link.
    if (cameraCaption.isEmpty())
        return false;
    // A slot with no stored set-up reads an empty link, so it matches only an empty current link.
    return settings::loadSlotSetup(slot).viscatype == currentViscatype;
}

void copyToSlots(const QList<int> &targets, const settings::SlotSetup &setup, const settings::PageState &page,
                 int camAddress, bool withMatrix, QStringList &savedFlags)
{
    // Padding makes savedFlags[t] valid for every accepted target.
    while (savedFlags.size() < settings::kSlotTableSize)
        savedFlags.append(QStringLiteral("0"));
    for (int t : targets) {
        // Slot 0 and out-of-range targets are skipped silently.
        if (t < 1 || t >= settings::kSlotTableSize)
            continue;
        // The target keeps its own camera: its address stays, like its RS-485 id.
        settings::SlotSetup targetSetup = setup;
        targetSetup.ipstring = settings::loadSlotSetup(t).ipstring;
        // false keeps the target's stored RCPidint and camidint.
        settings::saveSlotSetup(t, targetSetup, false);
        // false here leaves the reverse flags out of the page written to the target.
        settings::saveCameraPage(t, page, false);
        // The copied state must be what the slot shows when it is chosen next.
        savedFlags[t] = QStringLiteral("1");
        // Within the live matrix file, the groups of camAddress are copied to the groups numbered
        // by the target slot.
        if (withMatrix)
            for (int m = 1; m <= settings::kMatrixPageCount; ++m)
                settings::copyGroup(kLiveOrg, kMatrixApp, settings::matrixGroup(camAddress, m), kLiveOrg, kMatrixApp,
                                    settings::matrixGroup(t, m));
    }
    // The flags are written once, after all targets.
    settings::saveSavedFlags(savedFlags);
}

}  // namespace profiles
