#pragma once
// The profile save and load as the main window runs them, minus the widgets:
// the main window gathers the page state, calls these, and puts the result
// back on its buttons and into the camera record.

#include "profilestore.h"
#include "syncsequence.h"

#include <functional>
#include <optional>

namespace profiles {

struct SaveInputs {
    int slot = -1;                  // checked radio button
    settings::PageState page;       // current page state, reverse flags included
    settings::SlotSetup setup;      // current link, model, format, IP address
    QString typedName;              // the name field
    QString radioCaption;           // caption of radio button `slot`
    QString button18Text;           // decides whether matrix pages go along
    int camAddress = 0;             // camidint
};
// slot_saveprofile steps 3-5: writes the profile (and its matrix pages where
// allowed); returns the name stored, empty when the slot was refused.
QString saveCurrentToProfile(const SaveInputs &in);

// Load steps 4 (file part): the stored profile, with its matrix pages copied
// back to camAddress where allowed. Nothing when the slot has no group (the
// caller then resets to the defaults of step 3).
std::optional<ProfileData> readProfileForLoad(int slot, int camAddress);

// Set-up taken by a load from a slot without a stored profile (the frame-rate
// text is spelled as older panels stored it, without the blank).
inline settings::SlotSetup emptyProfileSetup()
{
    settings::SlotSetup s;
    s.viscatype = QStringLiteral("485");
    s.cammodel = QStringLiteral("Universal");
    s.resolution = QStringLiteral("UHD");
    s.framerate = QStringLiteral("29.97fps");
    return s;
}

struct LoadSyncHooks {
    std::function<void()> resolutionSet;                  // Controller::cam_resolutionset
    std::function<void(const QString &)> showNotice;     // main window notice label
    std::function<void()> hideNotice;
};
// Default hooks: the shared controller's cam_resolutionset, no notice.
LoadSyncHooks controllerLoadHooks();

// Load step 5, only when "Sync profile to camera" is set.
void syncAfterLoad(const QString &cammodel, const QString &viscatype, const settings::PageFlags &flags,
                   int autowbmode, const SyncActions &actions = controllerActions(),
                   const LoadSyncHooks &hooks = controllerLoadHooks());

// Load step 6: remember the matrix page for the camera address (RS-485, not QX71*).
void finishLoad(const QString &cammodel, const QString &viscatype, int usermatrixid1, int camAddress);

}  // namespace profiles
