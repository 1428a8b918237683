/*
 * Runs the file side of saving and loading a profile. saveCurrentToProfile builds ProfileData from
 * the caller's inputs and stores it, plus the matrix pages where allowed. readProfileForLoad reads
 * a profile back and copies its matrix pages to the camera address. syncAfterLoad pushes the page
 * to the camera in an order that depends on the link, and finishLoad records the matrix id. Camera
 * calls come in as std::function hooks and actions, so a caller can replace them.
 */
#include "profileflow.h"

#include "controller.h"
#include "globals.h"

namespace profiles {

QString saveCurrentToProfile(const SaveInputs &in)
{
    // An out-of-range slot returns the same empty name as a refusal, and nothing is written.
    if (in.slot < 0 || in.slot >= settings::kProfileSlotCount)
        return QString();
    ProfileData d;
    d.page = in.page;
    d.setup = in.setup;
    d.filename = nameToStore(in.typedName, in.radioCaption);
    saveProfile(in.slot, d);
    if (matrixCopyAllowed(in.setup.cammodel, in.setup.viscatype, in.button18Text))
        copyMatrixToProfile(in.camAddress, in.slot);
    return d.filename;
}

std::optional<ProfileData> readProfileForLoad(int slot, int camAddress)
{
    std::optional<ProfileData> d = loadProfile(slot);
    if (!d)
        return d;
    // The Hold test uses button 18 of the loaded page, not of the current one. When button 18 is
    // missing the text is empty, so no matrix pages are copied.
    auto b18 = d->page.buttons.find(18);
    const QString button18Text = b18 == d->page.buttons.end() ? QString() : b18->second.text;
    if (matrixCopyAllowed(d->setup.cammodel, d->setup.viscatype, button18Text))
        copyMatrixFromProfile(slot, camAddress);
    return d;
}

LoadSyncHooks controllerLoadHooks()
{
    LoadSyncHooks h;
    // Does nothing when there is no shared controller.
    h.resolutionSet = [] {
        if (gController)
            gController->cam_resolutionset();
    };
    return h;
}

void syncAfterLoad(const QString &cammodel, const QString &viscatype, const settings::PageFlags &flags,
                   int autowbmode, const SyncActions &actions, const LoadSyncHooks &hooks)
{
    const QString notice = QStringLiteral("Load and Sync in progress");
    // Zero or negative times are skipped, as is a missing wait action.
    auto wait = [&actions](int ms) {
        if (ms > 0 && actions.wait)
            actions.wait(ms);
    };
    // On RS-485 the resolution is set first and given its settle time, then the sync runs with 100
    // ms. On other links the sync runs first with 200 ms, and the resolution follows after a 200
    // ms wait.
    if (viscatype == QLatin1String("485")) {
        if (hooks.resolutionSet)
            hooks.resolutionSet();
        wait(resolutionSettleMs(cammodel));
        if (hooks.showNotice)
            hooks.showNotice(notice);
        slot_sync(100, cammodel, viscatype, flags, autowbmode, actions);
        if (hooks.hideNotice)
            hooks.hideNotice();
        return;
    }
    if (hooks.showNotice)
        hooks.showNotice(notice);
    slot_sync(200, cammodel, viscatype, flags, autowbmode, actions);
    if (hooks.hideNotice)
        hooks.hideNotice();
    wait(200);
    if (hooks.resolutionSet)
        hooks.resolutionSet();
}

void finishLoad(const QString &cammodel, const QString &viscatype, int usermatrixid1, int camAddress)
{
    // The id is saved only when the model is not "QX71*" and the link is not "ip", e.g. a
    // "Universal" camera on "485".
    if (cammodel != QLatin1String("QX71*") && viscatype != QLatin1String("ip"))
        settings::saveUserMatrixId(camAddress, usermatrixid1);
}

}  // namespace profiles
