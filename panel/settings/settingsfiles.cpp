/*
 * Maps the panel's settings to INI files at "/oem/.config/" + org + "/" + app + ".conf", passed
 * through board::path. It gives load and save pairs for the lock data, labels, saved flags,
 * network, slot table, RS-485 list and matrix groups; camera pages go through pagestatefile. Each
 * call opens a fresh QSettings, so nothing is cached between calls. Some functions read or write
 * process-wide globals (gSystemConfig, viscatype, cammodel, resolution, framerate, RCPidint,
 * camidint, gCurrentCam). eraseLiveSettings drops what pagestatefile holds and deletes the files
 * of the live organisation.
 */
#include "settingsfiles.h"

#include "board.h"
#include "globals.h"
#include "netaddress.h"
#include "pagestatefile.h"
#include "settingsnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "vorel.settings")

namespace settings {

using namespace names;

namespace {

// With n 5, a three-entry list gains two fill entries and a seven-entry list loses its last two.
QStringList fixedLength(QStringList list, int n, const QString &fill)
{
    // A list of another length (hand-edited or truncated file) must not leave
    // slots without an entry: callers index 0..100.
    while (list.size() < n)
        list.append(fill);
    while (list.size() > n)
        list.removeLast();
    return list;
}

QString numbered(const char *prefix, int n)
{
    // The number is appended in decimal with no padding, e.g. prefix plus 12 gives prefix + "12".
    return QLatin1String(prefix) + QString::number(n);
}

}  // namespace

QString filePath(const char *org, const char *app)
{
    return board::path(QStringLiteral("/oem/.config/") + QLatin1String(org) + QLatin1Char('/') +
                       QLatin1String(app) + QStringLiteral(".conf"));
}

bool fileExists(const char *org, const char *app)
{
    return QFileInfo::exists(filePath(org, app));
}

std::unique_ptr<QSettings> open(const char *org, const char *app)
{
    // QSettings writes pending changes back when destroyed, so the caller's unique_ptr scope
    // decides when a write lands.
    return std::make_unique<QSettings>(filePath(org, app), QSettings::IniFormat);
}

LockData loadLockData()
{
    LockData d;
    // Without the lock file the default LockData is returned.
    if (!fileExists(kLiveOrg, kLockApp))
        return d;
    auto s = open(kLiveOrg, kLockApp);
    s->beginGroup(QLatin1String(kLockGroup));
    // A missing flag reads as false and a missing PIN as an empty string, which PinLock then
    // treats as unlocked.
    d.locked = s->value(QLatin1String(kLockFlag)).toBool();
    d.pin = s->value(QLatin1String(kLockCode)).toString();
    return d;
}

void saveLockData(const LockData &d)
{
    auto s = open(kLiveOrg, kLockApp);
    s->beginGroup(QLatin1String(kLockGroup));
    s->setValue(QLatin1String(kLockFlag), d.locked);
    s->setValue(QLatin1String(kLockCode), d.pin);
}

// Only the flag is written; the stored PIN stays in the file until the next lock overwrites it.
void saveLockFlag(bool locked)
{
    auto s = open(kLiveOrg, kLockApp);
    s->beginGroup(QLatin1String(kLockGroup));
    s->setValue(QLatin1String(kLockFlag), locked);
}

QStringList loadLabels()
{
    if (!fileExists(kLiveOrg, kLabelApp))
        return fixedLength({}, kSlotTableSize, QString());
    auto s = open(kLiveOrg, kLabelApp);
    s->beginGroup(QLatin1String(kLabelGroup));
    return fixedLength(s->value(QLatin1String(kLabelKey)).toStringList(), kSlotTableSize, QString());
}

void saveLabels(const QStringList &labels)
{
    auto s = open(kLiveOrg, kLabelApp);
    s->beginGroup(QLatin1String(kLabelGroup));
    // The list is stored at the length given; loadLabels brings it back to kSlotTableSize.
    s->setValue(QLatin1String(kLabelKey), labels);
}

QStringList loadSavedFlags()
{
    const QString zero = QStringLiteral("0");
    // "0" marks a slot as not saved, so a missing file leaves every slot unsaved.
    if (!fileExists(kLiveOrg, kSavedFlagsApp))
        return fixedLength({}, kSlotTableSize, zero);
    auto s = open(kLiveOrg, kSavedFlagsApp);
    s->beginGroup(QLatin1String(kSavedFlagsGroup));
    return fixedLength(s->value(QLatin1String(kSavedFlagsKey)).toStringList(), kSlotTableSize, zero);
}

void saveSavedFlags(const QStringList &flags)
{
    auto s = open(kLiveOrg, kSavedFlagsApp);
    s->beginGroup(QLatin1String(kSavedFlagsGroup));
    s->setValue(QLatin1String(kSavedFlagsKey), flags);
}

bool loadNetwork(SystemConfig &cfg)
{
    if (!fileExists(kLiveOrg, kNetworkApp))
        return false;
    auto s = open(kLiveOrg, kNetworkApp);
    s->beginGroup(QLatin1String(kNetworkGroup));
    // Stored as 1 or 0, and read back through QVariant::toBool.
    cfg.dhcpEnable = s->value(QLatin1String(kDhcp)).toBool() ? 1 : 0;
    cfg.ipAddr = netaddr::parseLenient(s->value(QLatin1String(kStaticIp)).toString());
    cfg.netMask = netaddr::parseLenient(s->value(QLatin1String(kStaticNetmask)).toString());
    cfg.gateWay = netaddr::parseLenient(s->value(QLatin1String(kStaticGateway)).toString());
    return true;
}

void saveNetwork(const SystemConfig &cfg)
{
    auto s = open(kLiveOrg, kNetworkApp);
    s->beginGroup(QLatin1String(kNetworkGroup));
    s->setValue(QLatin1String(kDhcp), int(cfg.dhcpEnable ? 1 : 0));
    s->setValue(QLatin1String(kStaticIp), netaddr::format(cfg.ipAddr));
    s->setValue(QLatin1String(kStaticNetmask), netaddr::format(cfg.netMask));
    s->setValue(QLatin1String(kStaticGateway), netaddr::format(cfg.gateWay));
}

bool networkinitinfo()
{
    // Fills the shared gSystemConfig, and it stays unchanged when the file is missing.
    return loadNetwork(gSystemConfig);
}

void networkdatasave()
{
    saveNetwork(gSystemConfig);
    qCDebug(lcSettings) << "settingsave--end";
}

bool hasCameraPage(int slot)
{
    // Camera page groups are named by slot through the same prefix numbering.
    return pagestatefile::hasGroup(numbered(kCameraGroupPrefix, slot));
}

PageState loadCameraPage(int slot)
{
    return pageStateFromMap(pagestatefile::readGroup(numbered(kCameraGroupPrefix, slot)));
}

void saveCameraPage(int slot, const PageState &state, bool withReverseFlags)
{
    pagestatefile::writeGroup(numbered(kCameraGroupPrefix, slot), pageStateToMap(state, withReverseFlags));
}

int loadUserMatrixId(int camAddress)
{
    // Reads from the same group prefix as the camera pages, keyed by camera address; a missing key
    // reads as 0.
    return pagestatefile::readGroup(numbered(kCameraGroupPrefix, camAddress)).value(QLatin1String(kUserMatrixId)).toInt();
}

void saveUserMatrixId(int camAddress, int id)
{
    pagestatefile::writeGroup(numbered(kCameraGroupPrefix, camAddress), {{QLatin1String(kUserMatrixId), id}});
}

bool SlotSetup::operator==(const SlotSetup &o) const
{
    // All seven fields count, the ids and IP address included, so two slots on the same link and
    // model but with different ids compare unequal.
    return viscatype == o.viscatype && cammodel == o.cammodel && resolution == o.resolution &&
           framerate == o.framerate && RCPidint == o.RCPidint && camidint == o.camidint && ipstring == o.ipstring;
}

SlotSetup loadSlotSetup(int slot)
{
    SlotSetup r;
    auto s = open(kLiveOrg, kSlotTableApp);
    // A slot with no group reads empty strings and 0 ids.
    s->beginGroup(numbered(kSlotGroupPrefix, slot));
    r.viscatype = s->value(QLatin1String(kViscaType)).toString();
    r.cammodel = s->value(QLatin1String(kCamModel)).toString();
    r.resolution = s->value(QLatin1String(kResolution)).toString();
    r.framerate = s->value(QLatin1String(kFrameRate)).toString();
    r.RCPidint = s->value(QLatin1String(kRcpIdInt)).toInt();
    r.camidint = s->value(QLatin1String(kCamIdInt)).toInt();
    r.ipstring = s->value(QLatin1String(kIpString)).toString();
    return r;
}

void saveSlotSetup(int slot, const SlotSetup &setup, bool withIds)
{
    auto s = open(kLiveOrg, kSlotTableApp);
    s->beginGroup(numbered(kSlotGroupPrefix, slot));
    s->setValue(QLatin1String(kViscaType), setup.viscatype);
    s->setValue(QLatin1String(kCamModel), setup.cammodel);
    s->setValue(QLatin1String(kResolution), setup.resolution);
    s->setValue(QLatin1String(kFrameRate), setup.framerate);
    // With withIds false the stored ids stay as they were; the IP address is written in both
    // cases.
    if (withIds) {
        s->setValue(QLatin1String(kRcpIdInt), setup.RCPidint);
        s->setValue(QLatin1String(kCamIdInt), setup.camidint);
    }
    s->setValue(QLatin1String(kIpString), setup.ipstring);
}

void saveSlotIds(int slot, int rcpId, int camId)
{
    auto s = open(kLiveOrg, kSlotTableApp);
    s->beginGroup(numbered(kSlotGroupPrefix, slot));
    s->setValue(QLatin1String(kRcpIdInt), rcpId);
    s->setValue(QLatin1String(kCamIdInt), camId);
}

SlotSetup currentSlotSetup()
{
    SlotSetup r;
    r.viscatype = viscatype;
    r.cammodel = cammodel;
    r.resolution = resolution;
    r.framerate = framerate;
    r.RCPidint = RCPidint;
    r.camidint = camidint;
    // With no current camera the IP address is empty.
    r.ipstring = gCurrentCam ? gCurrentCam->getCameraIPString() : QString();
    return r;
}

void setCurrentSlotSetup(const SlotSetup &setup)
{
    // ipstring is not applied, because the IP address belongs to the camera object.
    viscatype = setup.viscatype;
    cammodel = setup.cammodel;
    resolution = setup.resolution;
    framerate = setup.framerate;
    RCPidint = setup.RCPidint;
    camidint = setup.camidint;
}

void savecurrentlabel(int slot, QStringList &savedFlags, const SlotSetup &setup, const PageState &state)
{
    // Slot 0 and slots from kSlotTableSize up are refused with nothing written.
    if (slot < 1 || slot >= kSlotTableSize) {
        qCWarning(lcSettings) << "savecurrentlabel: no such slot" << slot;
        return;
    }
    // The caller's list is padded in place, so index slot is valid and the caller sees the "1".
    savedFlags = fixedLength(savedFlags, kSlotTableSize, QStringLiteral("0"));
    savedFlags[slot] = QStringLiteral("1");
    saveSavedFlags(savedFlags);
    saveSlotSetup(slot, setup, true);
    saveCameraPage(slot, state, false);
}

std::array<int, kRs485AddressCount> loadRs485List()
{
    std::array<int, kRs485AddressCount> list;
    // Without the file every address is 1. With a file, missing entries become 0: a stored
    // ["3","5"] gives 3, 5, then zeros, and a non-numeric entry also gives 0.
    list.fill(1);
    if (!fileExists(kLiveOrg, kRs485App))
        return list;
    auto s = open(kLiveOrg, kRs485App);
    s->beginGroup(QLatin1String(kRs485Group));
    const QStringList stored = s->value(QLatin1String(kRs485Key)).toStringList();
    for (int k = 0; k < kRs485AddressCount; ++k)
        list[k] = k < stored.size() ? stored[k].toInt() : 0;
    return list;
}

void saveRs485List(const std::array<int, kRs485AddressCount> &list)
{
    QStringList out;
    for (int v : list)
        out << QString::number(v);
    auto s = open(kLiveOrg, kRs485App);
    s->beginGroup(QLatin1String(kRs485Group));
    s->setValue(QLatin1String(kRs485Key), out);
}

QString matrixGroup(int camAddress, int page)
{
    // Camera address 2, page 3 gives the matrix prefix + "2", the page infix, then "3".
    return numbered(kMatrixGroupPrefix, camAddress) + QLatin1String(kMatrixPageInfix) + QString::number(page);
}

QString profileMatrixGroup(int profileSlot, int page)
{
    return numbered(kProfileGroupPrefix, profileSlot) + QLatin1String(kMatrixPageInfix) + QString::number(page);
}

void copyGroup(const char *fromOrg, const char *fromApp, const QString &from, const char *toOrg,
               const char *toApp, const QString &to)
{
    auto src = open(fromOrg, fromApp);
    src->beginGroup(from);
    // allKeys covers the whole source group, subgroups included. Keys present only in the
    // destination group are left in place.
    const QStringList keys = src->allKeys();
    auto dst = open(toOrg, toApp);
    dst->beginGroup(to);
    for (const QString &k : keys)
        dst->setValue(k, src->value(k));
}

void flushPendingWrites()
{
    pagestatefile::flush();
}

bool eraseLiveSettings()
{
    // Drops whatever pagestatefile still holds, so flushPendingWrites cannot write pages back into
    // the emptied directory.
    pagestatefile::discard();
    QDir dir(board::path(QStringLiteral("/oem/.config/") + QLatin1String(kLiveOrg)));
    bool ok = true;
    // Only files are listed, hidden and system files included, so subdirectories stay.
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries)
        ok = QFile::remove(fi.filePath()) && ok;
    return ok;
}

}  // namespace settings
