/*
 * Runs the profile actions of the main window: saving the current camera setup into a slot,
 * loading a slot back into the globals and camera record, copying it to other camera slots, and
 * syncing to the camera. handle() routes page-button ids to these actions and returns false for
 * ids it does not own. The window flags profileSaveMode, returnToAdv and syncProfileToCamera
 * decide how the slot page behaves and where a save returns. Storage is done by the profiles and
 * settings helpers; this class gathers their inputs and updates the radios, check boxes and status
 * line.
 */
#include "profileactions.h"

#include "camdevice.h"
#include "camselect.h"
#include "globals.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "profileflow.h"
#include "profilenamepage.h"
#include "profileprompts.h"
#include "settingsfiles.h"
#include "stylesheets.h"
#include "uiglobals.h"
#include "windowglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfileActions, "vorel.ui.profiles")

using namespace pagemodel;

namespace {
// Usable and grey looks for the slot radios and copy-target boxes; the grey look is set together
// with disabling the widget.
constexpr char kRadioUsable[] =
    "QRadioButton::indicator{ border: 2px solid white;background-color:black; } \n "
    "QRadioButton::indicator::checked{background-color:white;} \n "
    "QRadioButton{color:white;font-weight: bold ;font-size:16px ;}";
constexpr char kRadioGrey[] =
    "QRadioButton::indicator{ border: 2px solid grey;background-color:black; } \n "
    "QRadioButton::indicator::checked{background-color:grey;} \n "
    "QRadioButton{color:grey;font-weight: bold ;font-size:16px ;}";
constexpr char kBoxUsable[] =
    "QCheckBox::indicator{ border: 2px solid white;background-color:black; } \n "
    "QCheckBox::indicator::checked{background-color:white;} \n "
    "QCheckBox{color:white;font-weight: bold ;font-size:16px ;}";
constexpr char kBoxGrey[] =
    "QCheckBox::indicator{ border: 2px solid grey;background-color:black; } \n "
    "QCheckBox{color:grey;font-weight: bold ;font-size:16px ;}";
}  // namespace

// Parented to the window, so Qt deletes it with the window; the window's prompt, name page, radio
// group and sync page are wired here.
ProfileActions::ProfileActions(MainWindow *window, CameraSelection *cameras)
    : QObject(window), w(window), cams(cameras)
{
    // Skip only stores the current label, without opening the slot page.
    connect(w->savePromptBox, &SavePromptBox::skip, this, [this] { saveCurrentLabel(); });
    // Yes also opens the slot page in save mode, and returnToAdv makes slot_saveprofile go back to
    // the Advanced page.
    connect(w->savePromptBox, &SavePromptBox::yes, this, [this] {
        w->returnToAdv = true;
        w->profileSaveMode = true;
        saveCurrentLabel();
        w->showPage(ProfileSlotPage);
        // A slot without a stored name keeps the caption and state its button already has.
        const QStringList names = profiles::profileNames();
        for (int n = 0; n < settings::kProfileSlotCount; ++n) {
            if (names.value(n).isEmpty())
                continue;
            QAbstractButton *r = w->profileRadioGroup->button(n);
            r->setText(names.at(n));
            r->setEnabled(true);
            r->setStyleSheet(QLatin1String(kRadioUsable));
        }
        // Slot 0 starts checked, so a save finds a slot even if none is tapped.
        w->profileRadioGroup->button(0)->setChecked(true);
    });
    connect(w->profileNamePage, &ProfileNamePage::accepted, this, &ProfileActions::slot_saveprofile);
    // In load mode each radio click re-checks whether Load can be pressed; in save mode any slot
    // may be picked.
    connect(w->profileRadioGroup, &QButtonGroup::idClicked, this, [this](int) {
        if (!w->profileSaveMode)
            updateLoadButton();
    });
    w->syncCameraPage->setSync([this](int ms) { slot_sync(ms); });
}

bool ProfileActions::handle(int id)
{
    switch (id) {
    case 3:
        openSlotPageForLoading();
        return true;
    case 59:
        openSavePrompt();
        return true;
    case 95:
        openSlotPageForSaving();
        return true;
    case 96:
        openCopyPage();
        return true;
    case 98:
        w->profileNamePage->openEntry();
        return true;
    case 99:
        loadProfile();
        return true;
    case 101:
        copyToSelected();
        return true;
    case 111:
        w->syncCameraPage->openPage();
        return true;
    case 222:
        // Only toggles the flag; loadProfile reads it and then clears it.
        w->syncProfileToCamera = !w->syncProfileToCamera;
        return true;
    default:
        return false;
    }
}

void ProfileActions::openSavePrompt()
{
    // Cleared so that a save started from here returns to the system page unless the prompt's yes
    // sets it again.
    w->returnToAdv = false;
    w->savePromptBox->show();
}

void ProfileActions::saveCurrentLabel()
{
    settings::savecurrentlabel(w->currentSlot, w->slotSavedFlags, settings::currentSlotSetup(),
                               cams->capturePageState());
}

void ProfileActions::openSlotPageForSaving()
{
    w->profileSaveMode = true;
    w->showPage(ProfileSlotPage);
    refreshRadios(false);
}

void ProfileActions::openSlotPageForLoading()
{
    w->profileSaveMode = false;
    // Each load starts with camera sync off; button 222 turns it on.
    w->syncProfileToCamera = false;
    w->showPage(ProfileSlotPage);
    w->profileNamePage->closeEntry();
    refreshRadios(true);
    updateLoadButton();
}

// For loading, a slot is usable only when it holds a profile made on the
// current link: a serial profile sent over IP (or back) addresses the wrong camera.
void ProfileActions::refreshRadios(bool forLoading)
{
    const profiles::ProfileSlots stored = profiles::profileSlots();
    const QStringList &names = stored.names;
    const QStringList &links = stored.links;
    for (int n = 0; n < settings::kProfileSlotCount; ++n) {
        QAbstractButton *r = w->profileRadioGroup->button(n);
        const QString name = names.value(n);
        // A slot with no stored name keeps its current caption.
        if (!name.isEmpty())
            r->setText(name);
        // While loading, a named slot stored with link 485 is greyed when viscatype is ip, and the
        // reverse; in save mode every slot stays usable.
        const bool usable = !forLoading || (!name.isEmpty() && links.value(n) == viscatype);
        r->setEnabled(usable);
        r->setStyleSheet(QLatin1String(usable ? kRadioUsable : kRadioGrey));
    }
}

void ProfileActions::updateLoadButton()
{
    QAbstractButton *chosen = w->profileRadioGroup->checkedButton();
    // With no checked radio, or a greyed one, Load (99) is shown unavailable and disabled.
    const bool usable = chosen && chosen->isEnabled();
    w->setButton(99, usable ? style::kNormal : style::kUnavailable, usable);
}

void ProfileActions::openCopyPage()
{
    w->showPage(ProfileCopyPage);
    for (int k = 0; k < settings::kProfileSlotCount; ++k) {
        QAbstractButton *box = w->profileCheckGroup->button(k);
        box->setChecked(false);
        // Check box k stands for camera slot k + 1, so camera slots count from 1.
        const int slot = k + 1;
        const QString caption = w->cameraButton(slot)->text();
        const bool usable = profiles::copyTargetUsable(slot, viscatype, caption);
        if (usable)
            box->setText(QStringLiteral("cam ") + caption);
        box->setEnabled(usable);
        box->setStyleSheet(QLatin1String(usable ? kBoxUsable : kBoxGrey));
    }
    // Copy to Selected (101) starts disabled each time the page opens.
    w->setButton(101, style::kUnavailable, false);
}

void ProfileActions::slot_saveprofile()
{
    const int slot = w->profileRadioGroup->checkedId();
    if (slot < 0 || slot >= settings::kProfileSlotCount) {
        // No slot chosen: a group no radio button shows would only lose the save.
        qCWarning(lcProfileActions) << "save refused: no profile slot chosen";
        return;
    }
    // When the current camera button has no caption and modelDataDirty is false, curlabeldatainit
    // runs before the state is captured.
    if (w->cameraButton(w->currentSlot)->text().isEmpty() && !w->modelDataDirty)
        curlabeldatainit(w);

    profiles::SaveInputs in;
    in.slot = slot;
    in.page = cams->capturePageState();
    in.setup = settings::currentSlotSetup();
    in.typedName = w->profileNamePage->name();
    in.radioCaption = w->profileRadioGroup->button(slot)->text();
    in.button18Text = w->pageButton(18)->text();
    in.camAddress = camidint;
    profiles::saveCurrentToProfile(in);

    // A typed name replaces the radio caption; an empty name leaves the caption as it was.
    if (!in.typedName.isEmpty())
        w->profileRadioGroup->button(slot)->setText(in.typedName);
    w->profileNamePage->closeEntry();
    if (w->returnToAdv) {
        w->returnToAdv = false;
        w->showPage(AdvPage);
    } else {
        w->showPage(SystemPage);
    }
    // After a save, the camera-dependent buttons 1, 2, 6 and 8 become usable.
    for (int id : cameraDependentIds)
        w->setButton(id, style::kNormal, true);
}

void ProfileActions::loadProfile()
{
    const int slot = w->profileRadioGroup->checkedId();
    if (slot < 0 || slot >= settings::kProfileSlotCount) {
        qCWarning(lcProfileActions) << "load refused: no profile slot chosen";
        return;
    }
    QLabel *notice = w->loadSyncNotice;
    auto showNotice = [notice](const QString &text) {
        notice->setText(text);
        notice->show();
        notice->raise();
    };
    // The notice appears before the profile is read and stays until the sync step hides it.
    if (w->syncProfileToCamera)
        showNotice(QStringLiteral("Wait for Restart"));
    w->modelDataDirty = true;

    const std::optional<profiles::ProfileData> d = profiles::readProfileForLoad(slot, camidint);
    // A slot with nothing to load falls back to the empty-profile setup and fresh label data, so
    // the previous camera's values are not kept.
    if (!d) {
        const settings::SlotSetup s = profiles::emptyProfileSetup();
        viscatype = s.viscatype;
        cammodel = s.cammodel;
        resolution = s.resolution;
        framerate = s.framerate;
        curlabeldatainit(w, true);
    } else {
        viscatype = d->setup.viscatype;
        cammodel = d->setup.cammodel;
        resolution = d->setup.resolution;
        framerate = d->setup.framerate;
        // A stored IP address is applied only on the IP link, and only when one exists.
        if (gCurrentCam && viscatype == QLatin1String("ip") && !d->setup.ipstring.isEmpty())
            gCurrentCam->setCameraIPString(d->setup.ipstring);
        // The stored looks, modes, knob choices and favourites come back and
        // the stored values go into the camera record; the window is then
        // redrawn from them (resetting the modes here would throw the profile away).
        cams->restorePageState(d->page);
        redrawPageState(w);
    }

    if (w->syncProfileToCamera) {
        profiles::LoadSyncHooks hooks = profiles::controllerLoadHooks();
        // The sync code gets the same notice to show and hide while it runs.
        hooks.showNotice = showNotice;
        hooks.hideNotice = [notice] { notice->hide(); };
        profiles::syncAfterLoad(cammodel, viscatype, cams->pageFlags(), w->autowbmode, profiles::controllerActions(),
                                hooks);
        // With the offer cleared, offerSync opens the sync page only while it is already visible.
        w->syncCameraPage->syncOffer = false;
        notice->hide();
    }
    // Cleared on every path, so the next load starts without sync.
    w->syncProfileToCamera = false;
    profiles::finishLoad(cammodel, viscatype, usermatrixid1, camidint);
    w->writeStatusLine();
    w->showPage(SystemPage);
}

void ProfileActions::copyToSelected()
{
    QList<int> targets;
    for (int k = 0; k < settings::kProfileSlotCount; ++k) {
        if (w->profileCheckGroup->button(k)->isChecked())
            targets << k + 1;
    }
    // With nothing ticked, the copy does nothing and the page stays.
    if (targets.isEmpty())
        return;
    w->profileCopyMode = true;
    // Matrix values go with the copy only when matrixCopyAllowed accepts the model, the link and
    // button 18's caption.
    const bool withMatrix = profiles::matrixCopyAllowed(cammodel, viscatype, w->pageButton(18)->text());
    profiles::copyToSlots(targets, settings::currentSlotSetup(), cams->capturePageState(), camidint, withMatrix,
                          w->slotSavedFlags);

    const bool serial = viscatype == QLatin1String("485");
    // The source keeps its address while the panel moves on to the first target.
    if (serial && !w->cameraButton(w->currentSlot)->text().isEmpty())
        markRs485Address(settings::loadSlotSetup(w->currentSlot).camidint, false);
    for (QAbstractButton *box : w->profileCheckGroup->buttons())
        box->setChecked(false);
    QAbstractButton *first = w->cameraButton(targets.first());
    first->setEnabled(true);
    // The click runs the first target's camera-button handler before the serial step below reads
    // currentSlot.
    first->click();

    if (serial) {
        // The target is set up anew: its own address is free for it again.
        markRs485Address(settings::loadSlotSetup(w->currentSlot).camidint, true);
        rebuildFreeRs485List();
        // If the id is missing from the free ids after the first entry, the second entry becomes
        // the id; for example, the list {a, 3, 5} with camidint 7 gives camidint 3.
        if (!unchoosedrs485camidlist.mid(1).contains(camidint) && unchoosedrs485camidlist.size() > 1) {
            camidint = unchoosedrs485camidlist.at(1);
            camid = QString::number(camidint);
        }
    }
    // The ids are saved for whichever slot is current after the click.
    settings::saveSlotIds(w->currentSlot, RCPidint, camidint);
    w->writeStatusLine();
}

void ProfileActions::slot_sync(int ms)
{
    profiles::slot_sync(ms, cammodel, viscatype, cams->pageFlags(), w->autowbmode);
}

void ProfileActions::offerSync()
{
    SyncCameraPage *page = w->syncCameraPage;
    // Opens the sync page when an offer is pending or the page is already showing; otherwise it
    // does nothing.
    if (page->syncOffer || page->isVisible())
        page->openPage();
}
