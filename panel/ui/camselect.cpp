// Camera choice: the slot that is left keeps its page state in the
// page-state file; the chosen slot's set-up and page state come back.
#include "camselect.h"

#include "camdevice.h"
#include "displayformats.h"
#include "globals.h"
#include "lockeffects.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "settingsfiles.h"
#include "stylesheets.h"
#include "uiglobals.h"
#include "windowglobals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcCamSelect, "vorel.ui.camselect")

using namespace pagemodel;

// Parented to the window, so Qt deletes it with the window.
CameraSelection::CameraSelection(MainWindow *window) : QObject(window), w(window) {}

// Brace-built in PageFlags field order, so a field added there must be added here in the same
// place; the reverse flags come from globals, not the window.
settings::PageFlags CameraSelection::pageFlags() const
{
    const ModeFlags &f = w->flags;
    return {f.expautoflag, f.zfautoflag,  f.wbautoflag, f.wbmanuflag,           f.vflipflag,
            f.hflipflag,   f.infflag,     f.autoinfflag, f.osdonflag,           f.matrixfirstclickflag,
            f.dzoomflag,   tiltreverseflag, panreverseflag};
}

// Each listed button that exists contributes its style, text and enabled state; favourite lists
// are padded to three entries, knob 1 with kFavEmptyFirst + i and knob 2 with kFavEmptyFirst + 3 +
// i, so an empty fav2 list stores kFavEmptyFirst + 3 to + 5.
settings::PageState CameraSelection::capturePageState() const
{
    settings::PageState st;
    for (int id : settings::storedButtonIds()) {
        QAbstractButton *b = w->buttonGroup->button(id);
        if (!b)
            continue;
        settings::ButtonState bs;
        bs.styleSheet = b->styleSheet();
        bs.text = b->text();
        bs.enabled = b->isEnabled();
        st.buttons.emplace(id, std::move(bs));
    }
    st.flags = pageFlags();
    st.values = w->values;
    st.values.autowbmode = w->autowbmode;
    st.knobs = {wb1clickedid, wb2clickedid, exp1clickedid, exp2clickedid, zf1clickedid,
                zf2clickedid, adv1clickedid, adv2clickedid, fav1clickedid, fav2clickedid};
    st.usermatrixid = usermatrixid1;
    for (int i = 0; i < 3; ++i) {
        st.fav1ids[i] = fav1ids.value(i, kFavEmptyFirst + i);
        st.fav2ids[i] = fav2ids.value(i, kFavEmptyFirst + 3 + i);
    }
    return st;
}

// Inverse of capturePageState: ModeFlags takes the mode flags while the reverse flags go back to
// their globals; of the values only tilt and pan speed reach the window, the rest go into the
// camera record and only when a current camera exists.
void CameraSelection::restorePageState(const settings::PageState &st)
{
    for (const auto &[id, bs] : st.buttons) {
        QAbstractButton *b = w->buttonGroup->button(id);
        if (!b)
            continue;
        b->setStyleSheet(bs.styleSheet);
        b->setText(bs.text);
        b->setEnabled(bs.enabled);
    }
    const settings::PageFlags &p = st.flags;
    w->flags = ModeFlags{p.expautoflag, p.zfautoflag, p.wbautoflag,  p.wbmanuflag,
                         p.vflipflag,   p.hflipflag,  p.infflag,     p.autoinfflag,
                         p.osdonflag,   p.matrixfirstclickflag, p.dzoomflag};
    tiltreverseflag = p.tiltreverseflag;
    panreverseflag = p.panreverseflag;
    w->autowbmode = st.values.autowbmode;
    w->values.tiltspeeddataint = st.values.tiltspeeddataint;
    w->values.panspeeddataint = st.values.panspeeddataint;
    const settings::KnobSelections &k = st.knobs;
    wb1clickedid = k.wb1clickedid;
    wb2clickedid = k.wb2clickedid;
    exp1clickedid = k.exp1clickedid;
    exp2clickedid = k.exp2clickedid;
    zf1clickedid = k.zf1clickedid;
    zf2clickedid = k.zf2clickedid;
    adv1clickedid = k.adv1clickedid;
    adv2clickedid = k.adv2clickedid;
    fav1clickedid = k.fav1clickedid;
    fav2clickedid = k.fav2clickedid;
    usermatrixid1 = st.usermatrixid;
    fav1ids = QList<int>(st.fav1ids.begin(), st.fav1ids.end());
    fav2ids = QList<int>(st.fav2ids.begin(), st.fav2ids.end());
    if (gCurrentCam)
        camselect::applyStoredValues(st.values, cammodel, viscatype, gCurrentCam->info.state);
}

// Marks the slot as saved, writes its set-up (not during a profile copy) and page state, and
// remembers menuid1 at position slot - 1 for choose to reopen later.
void CameraSelection::saveLeftSlot(int slot)
{
    w->slotSavedFlags[slot] = QStringLiteral("1");
    settings::saveSavedFlags(w->slotSavedFlags);
    if (!w->profileCopyMode)
        settings::saveSlotSetup(slot, settings::currentSlotSetup());
    settings::saveCameraPage(slot, capturePageState(), true);
    if (slot >= 1 && slot <= w->slotMenuPages.size())
        w->slotMenuPages[slot - 1] = QString::number(menuid1);
}

// Disables wired buttons 0 to kWiredButtonLast and page stepping, shows id as both RCP id and
// camera id, clears the link type and sets the status orange.
void CameraSelection::showEmptySlot(int id)
{
    qCDebug(lcCamSelect) << "clickedButton->text().size()<1";
    for (int b = 0; b <= kWiredButtonLast; ++b) {
        if (QAbstractButton *pb = w->buttonGroup->button(b))
            pb->setEnabled(false);
    }
    w->ui->campageinc->setEnabled(false);
    w->ui->campagedec->setEnabled(false);
    RCPidint = id;
    RCPid = QString::number(id);
    w->setText(4, RCPid);
    camidint = id;
    camid = QString::number(id);
    w->setText(5, camid);
    viscatype.clear();
    w->labelinit();
    w->ui->label->setStyleSheet(QString::fromUtf8(style::kStatusOrange));
    w->writeStatusLineSpaced();
    // The link-type page is how an empty slot gets set up: its buttons stay usable.
    for (int b : {120, 121, 122})
        w->buttonGroup->button(b)->setEnabled(true);
    w->showPage(LinkTypePage);
}

void CameraSelection::choose(int id)
{
    // Ids outside 1 to kCameraCount are ignored, as is a second click on the slot being set up.
    if (id < 1 || id > MainWindow::kCameraCount)
        return;
    if (w->setupMode && id == w->currentSlot)
        return;
    QAbstractButton *clicked = w->camButtonGroup->button(id);
    for (QAbstractButton *b : w->camButtonGroup->buttons())
        b->setStyleSheet(QString::fromUtf8(style::kCamNormal));
    // A button without text is an empty slot; it gets the serial highlight and a default set-up
    // instead of a stored one.
    const bool empty = clicked->text().isEmpty();
    const settings::SlotSetup setup = empty ? settings::SlotSetup{} : settings::loadSlotSetup(id);
    const bool serial = empty || setup.viscatype == QLatin1String("485");
    clicked->setStyleSheet(QString::fromUtf8(serial ? style::kCamChosenSerial : style::kCamChosenIp));

    w->flags.osdonflag = false;
    gSystemConfig.osdMenuOn = 0;
    w->returnToAdv = false;
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_call_menu();
#endif

    // Groups of ten: ids 1 to 10 give group 1, id 23 gives (22 / 10) + 1 = 3.
    camgroup = QString::number((id - 1) / 10 + 1);
    w->currentSlot = id;
    w->selectedSlots << QString::number(id);
    // The previous slot is the second-to-last history entry; with a single entry value() yields an
    // empty string, toInt gives 0 and no slot is saved.
    w->previousCamSlot = w->selectedSlots.value(w->selectedSlots.size() - 2).toInt();
    const int left = w->previousCamSlot;
    // The left slot is saved only from the third choice on, never for the start-up choice, and
    // only when its button has text.
    if (w->selectedSlots.size() > 2 && !w->startupChoice && left >= 1 && left <= MainWindow::kCameraCount &&
        !w->camButtonGroup->button(left)->text().isEmpty())
        saveLeftSlot(left);
    w->startupChoice = false;
    // Reloaded after saving so the saved-flag check below sees any flag just written.
    w->slotSavedFlags = settings::loadSavedFlags();

    if (empty) {
        showEmptySlot(id);
        return;
    }

    w->ui->campageinc->setEnabled(true);
    w->ui->campagedec->setEnabled(true);
    settings::setCurrentSlotSetup(setup);
    if (gCurrentCam) {
        gCurrentCam->setCameraIPString(setup.ipstring);
        // The camera address is taken from the current camidint.
        gCurrentCam->info.camAddr = static_cast<uint8_t>(camidint);
    }
    // A profile copy moves on to its target with the copied state on screen.
    if (!w->profileCopyMode) {
        // Stored page state is used only when the slot is flagged "1" and its page file exists;
        // otherwise the model defaults are applied.
        if (w->slotSavedFlags.value(id) == QLatin1String("1") && settings::hasCameraPage(id))
            restorePageState(settings::loadCameraPage(id));
        else
            curlabeldatainit(w);
    }

    w->dataexchange();
    w->settextinit();
    w->ui->label->setStyleSheet(QString::fromUtf8(style::kStatusGreen));
    RCPid = displayformat::rcpIdText(RCPidint);
    camid = QString::number(camidint);
    w->writeStatusLine();
    // Link types other than "485" and "ip" leave the protocol unchanged.
    if (viscatype == QLatin1String("485"))
        gCurrentProtocol = PROTOCOL_VISCA;
    else if (viscatype == QLatin1String("ip"))
        gCurrentProtocol = PROTOCOL_VISCA_IP;
    w->favpagestate();

    // A locked panel always lands on the favourite page with camera buttons locked; otherwise the
    // slot's remembered page is reopened, clamped to 1..6 so a missing entry (0) opens page 1; a
    // profile copy shows the system page.
    if (w->panelLocked) {
        w->menuButton(FavPage)->click();
        lockeffects::applyToCameraButtons(w->camButtonGroup, true);
    } else if (!w->profileCopyMode) {
        const int menu = qBound(1, w->slotMenuPages.value(id - 1).toInt(), 6);
        w->menuButton(menu)->click();
        lockeffects::applyToCameraButtons(w->camButtonGroup, false);
    } else {
        w->showPage(SystemPage);
    }
}

// Texts and favourite page are refreshed first, then each toggle button's state.
void redrawPageState(MainWindow *w)
{
    w->dataexchange();
    w->settextinit();
    w->favpagestate();
    for (int id : toggleButtonIds)
        w->buttonstate(id);
}

void resetToModelDefaults(MainWindow *w)
{
    w->flaginit();
    w->datainit();
    redrawPageState(w);
}

// Buttons 114 to 118 are skipped so the chosen baud rate survives, and 222 too when keepSyncOption
// is set.
void curlabeldatainit(MainWindow *w, bool keepSyncOption)
{
    for (int id = 0; id < 250; ++id) {
        if ((id >= 114 && id <= 118) || (keepSyncOption && id == 222))
            continue;
        w->buttoninit(id);
    }
    resetToModelDefaults(w);
}
