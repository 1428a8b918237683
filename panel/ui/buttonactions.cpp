// Page button actions: camera set-up pages, camera modes and the maintenance
// pages. Each action changes the window's state and the camera; the window
// redraws afterwards through buttonstate(id).
#include "buttonactions.h"

#include "camdevice.h"
#include "camselect.h"
#include "ctlcmd.h"
#include "displayformats.h"
#include "globals.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "settingsfiles.h"
#include "stylesheets.h"
#include "uiglobals.h"
#include "usbexport.h"
#include "windowglobals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif
#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#if __has_include("updatecontrol.h")
#include "updatecontrol.h"
// VOREL_HAVE_USBSAVE, and with it the USBsave flag, exists only when updatecontrol.h is available;
// otherwise markUsbSaved does nothing.
#define VOREL_HAVE_USBSAVE 1
#endif

using namespace pagemodel;

namespace {

#ifdef HAVE_VOREL_PANEL_CONTROL
Controller *ctl()
{
    return gController;
}
#endif

// Joins the RS-485 address flags with commas; for example, flags 1, 0, 1 give "1,0,1". The result
// becomes the shared string kept next to the saved list.
QString rs485ListString()
{
    QStringList parts;
    for (int v : rs485camidlist)
        parts << QString::number(v);
    return parts.join(QLatin1Char(','));
}

// The USB poll must not import the settings package that was just written.
void markUsbSaved()
{
#ifdef VOREL_HAVE_USBSAVE
    USBsave = true;
#endif
}

}  // namespace

// The notice box is a child of the window and stays hidden until an export shows it.
ButtonActions::ButtonActions(MainWindow *window, CameraSelection *cameras, ProfileActions *profileActions)
    : QObject(window), w(window), cams(cameras), profiles(profileActions)
{
    usbBox = new UsbNoticeBox(w);
    usbBox->hide();
}

// Tries set-up actions first, then camera actions, then favourite edits for ids 146 to 163; false
// means no group handled the id.
bool ButtonActions::handle(int id)
{
    if (setupAction(id) || cameraAction(id))
        return true;
    if (id >= 146 && id <= 163) {
        editFavourite(id);
        return true;
    }
    return false;
}

bool ButtonActions::setupAction(int id)
{
    if ((id >= 71 && id <= 76) || (id >= 137 && id <= 140) || id == 225) {
        chooseModel(id);
        return true;
    }
    if (id >= 78 && id <= 82) {
        // Ids 78 to 82 map to resolutionNames 0 to 4 and need a frame rate. The current rate is
        // kept only when it matches the text of a rate button (86 to 93); otherwise it becomes "no
        // fps".
        resolution = resolutionNames.at(static_cast<size_t>(id - 78));
        bool known = false;
        for (int b = 86; b <= 93; ++b)
            known = known || w->pageButton(b)->text() == framerate;
        if (!known)
            framerate = QStringLiteral("no fps");
        w->showPage(FrameRatePage);
        return true;
    }
    if (id == 83 || id == 84) {
        // Ids 83 and 84 use entries 5 and 6 of the same list and take no frame rate, so the set-up
        // page comes back straight away.
        resolution = resolutionNames.at(static_cast<size_t>(id - 78));
        framerate = QString();
        enableSetupButtons();
        w->showPage(SystemPage);
        return true;
    }
    if (id >= 86 && id <= 93) {
        // Ids 86 to 93 map to frameRateNames 0 to 7.
        framerate = frameRateNames.at(static_cast<size_t>(id - 86));
        enableSetupButtons();
        w->showPage(SystemPage);
        return true;
    }
    switch (id) {
    case 8:
        apply();
        return true;
    case 9:
        cancelSetup();
        return true;
    case 121:
        w->profileCopyMode = false;
        cams->searchip();
        return true;
    case 122:
        cancelLinkType();
        return true;
    case 124:
        chooseSearchResult();
        return true;
    case 215:
        saveConfigToUsb();
        return true;
    default:
        return false;
    }
}

// An empty slot's choice leaves every page button disabled; once a link is
// chosen the set-up pages must be usable. Format, profile, label and Apply
// follow the model and the format.
void ButtonActions::enableSetupButtons()
{
    for (int id : {0, 3, 4, 5, 7, 9, 94, 225})
        w->buttonGroup->button(id)->setEnabled(true);
    for (int id = 71; id <= 93; ++id)
        w->buttonGroup->button(id)->setEnabled(true);
    for (int id = 137; id <= 140; ++id)
        w->buttonGroup->button(id)->setEnabled(true);
    // The "no model" placeholder counts as no choice. For example, model "Universal" with
    // resolution "no" enables button 1 but leaves buttons 2, 6 and 8 unavailable.
    const bool modelChosen = !cammodel.isEmpty() && cammodel != QLatin1String("no model");
    const bool formatChosen = modelChosen && resolution != QLatin1String("no") && !resolution.isEmpty();
    w->setButton(1, modelChosen ? style::kNormal : style::kUnavailable, modelChosen);
    for (int id : {2, 6, 8})
        w->setButton(id, formatChosen ? style::kNormal : style::kUnavailable, formatChosen);
}

void ButtonActions::chooseModel(int id)
{
    // Id 225 gives "Universal", ids 137 to 140 index modelNames2 from 0, and ids 71 to 76 index
    // modelNames1 from 1, so id 71 gives modelNames1[1].
    const QString name = id == 225             ? QStringLiteral("Universal")
                         : id >= 137           ? modelNames2.at(static_cast<size_t>(id - 137))
                                               : modelNames1.at(static_cast<size_t>(id - 70));
    // A different model resets the format to its placeholders and disables the camera-dependent
    // buttons; choosing the same model again keeps the format.
    if (name != cammodel) {
        resolution = QStringLiteral("no");
        framerate = QStringLiteral("format");
        for (int b : cameraDependentIds)
            w->setButton(b, style::kUnavailable, false);
        w->setButton(1, style::kNormal, true);
    }
    cammodel = name;
    w->writeStatusLine();
    w->showPage(SystemPage);
}

void ButtonActions::apply()
{
    const int slot = w->currentSlot;
    // The current device gets the address first; it is set again below, once the link has chosen
    // the device.
    if (gCurrentCam)
        gCurrentCam->info.camAddr = static_cast<uint8_t>(camidint);
    const settings::SlotSetup stored = settings::loadSlotSetup(slot);
    auto formatChanged = [](const QString &link, const QString &model, const QString &res, const QString &fps) {
        return link != viscatype || model != cammodel || res != resolution || fps != framerate;
    };
    // Page data is rebuilt unless something makes that unnecessary: a dirty model runs the
    // exchange instead, and set-up or profile-copy mode rebuild only when link, model, resolution
    // or frame rate differ from the stored set-up.
    if (w->modelDataDirty) {
        w->dataexchange();
        w->favpagestate();
        w->modelDataDirty = false;
    } else if (w->setupMode) {
        if (formatChanged(stored.viscatype, stored.cammodel, stored.resolution, stored.framerate))
            curlabeldatainit(w);
    } else if (w->profileCopyMode) {
        w->profileCopyMode = false;
        if (formatChanged(stored.viscatype, stored.cammodel, stored.resolution, stored.framerate))
            curlabeldatainit(w);
    } else {
        curlabeldatainit(w);
    }
    // The ids are written explicitly from the globals over the current set-up before the slot
    // table is saved.
    settings::SlotSetup setup = settings::currentSlotSetup();
    setup.RCPidint = RCPidint;
    setup.camidint = camidint;
    settings::saveSlotSetup(slot, setup);
    w->writeStatusLine();
    if (viscatype == QLatin1String("485")) {
        gCurrentProtocol = PROTOCOL_VISCA;
        // Entry 3 of the device list is used for RS-485 and entry 2 for IP; if the entry is
        // missing, the current device is kept.
        gCurrentCam = gCamDeviceList.value(3, gCurrentCam);
        // The chosen address is marked taken (0), then both the shared string and file 7 are
        // updated.
        markRs485Address(camidint, false);
        rs485camidliststring = rs485ListString();
        settings::saveRs485List(rs485camidlist);
    } else if (viscatype == QLatin1String("ip")) {
        gCurrentProtocol = PROTOCOL_VISCA_IP;
        gCurrentCam = gCamDeviceList.value(2, gCurrentCam);
    }
    if (gCurrentCam) {
        // The address is set again because the device may have changed just above.
        gCurrentCam->info.camAddr = static_cast<uint8_t>(camidint);
        if (viscatype == QLatin1String("ip"))
            gCurrentCam->setCameraIPString(setup.ipstring);
    }
#ifdef HAVE_VOREL_PANEL_CONTROL
    // The resolution command is sent only when the link is "485" or "ip".
    if (ctl() && (viscatype == QLatin1String("485") || viscatype == QLatin1String("ip")))
        ctl()->cam_resolutionset();
#endif
    // The slot's caption is its RCP label.
    const QString label = displayformat::rcpIdText(RCPidint);
    w->slotLabels[slot] = label;
    w->cameraButton(slot)->setText(label);
    settings::saveLabels(w->slotLabels);
    w->ui->campageinc->setEnabled(true);
    w->ui->campagedec->setEnabled(true);
    for (QAbstractButton *b : w->camButtonGroup->buttons())
        b->setEnabled(true);
    w->ui->label->setStyleSheet(QString::fromUtf8(style::kStatusGreen));
    // Clicking the white-balance menu button moves the window off the set-up pages.
    w->menuButton(WbPage)->click();
    w->setupMode = false;
    // A profile copy lasts until the set-up of its target ends.
    w->profileCopyMode = false;
}

void ButtonActions::cancelSetup()
{
    // Cancel returns to the link-type page and puts the slot's stored set-up back into the
    // globals, dropping the choices made; the id texts are rebuilt from the restored integers.
    w->showPage(LinkTypePage);
    const settings::SlotSetup s = settings::loadSlotSetup(w->currentSlot);
    settings::setCurrentSlotSetup(s);
    if (viscatype == QLatin1String("ip") && gCurrentCam)
        gCurrentCam->setCameraIPString(s.ipstring);
    RCPid = QString::number(RCPidint);
    camid = QString::number(camidint);
    w->setText(5, camid);
    w->writeStatusLine();
}

void ButtonActions::cancelLinkType()
{
    // While the version window is open, cancel only shows label_4 for five seconds, disables its
    // own button and marks the window closed.
    if (w->versionWindowOpen) {
        w->ui->label_4->show();
        QTimer::singleShot(5000, w->ui->label_4, &QWidget::hide);
        w->buttonGroup->button(122)->setEnabled(false);
        w->versionWindowOpen = false;
        return;
    }
    if (!w->setupMode)
        return;
    const int slot = w->currentSlot;
    const settings::SlotSetup s = settings::loadSlotSetup(slot);
    // A slot stored as RS-485 keeps its address marked taken in the list.
    if (s.viscatype == QLatin1String("485"))
        markRs485Address(s.camidint, false);
    // The choice below stores the slot it "leaves" (this one) from the globals:
    // put the stored set-up back first so nothing chosen during the set-up sticks.
    settings::setCurrentSlotSetup(s);
    if (gCurrentCam)
        gCurrentCam->setCameraIPString(s.ipstring);
    w->ui->label->setStyleSheet(QString::fromUtf8(style::kStatusGreen));
    w->setupMode = false;
    w->profileCopyMode = false;  // the slot comes back as it was stored, not as copied
    for (QAbstractButton *b : w->camButtonGroup->buttons())
        b->setEnabled(true);
    w->ui->campageinc->setEnabled(true);
    w->ui->campagedec->setEnabled(true);
    // Chosen again as a plain choice: set-up mode is already off, so the slot reloads.
    w->cameraButton(slot)->click();
}

void ButtonActions::chooseSearchResult()
{
    const QString ip = w->ipSearchList->currentText();
    if (gCurrentCam)
        gCurrentCam->setCameraIPString(ip);
    camid = QString::number(camidint);
    w->setText(5, camid);
    const bool wasSerial = viscatype == QLatin1String("485");
    viscatype = QStringLiteral("ip");
    // Moving from RS-485 to IP resets model and format to placeholders, so buttons 1, 2, 6 and 8
    // stay unavailable until they are chosen again.
    if (wasSerial) {
        cammodel = QStringLiteral("no model");
        resolution = QStringLiteral("no");
        framerate = QStringLiteral("format");
    }
    enableSetupButtons();
    w->showPage(SystemPage);
}

void ButtonActions::allocateRs485()
{
    rebuildFreeRs485List();
    // The address comes from index 1 of the rebuilt free list, so fewer than two entries counts as
    // full; with entries a, 3 and 5 the camera gets address 3.
    if (unchoosedrs485camidlist.size() < 2) {
        if (auto *l = qobject_cast<QLabel *>(w->pageLabel(LabelLinkMessage))) {
            l->setText(QStringLiteral("VISCA over RS485 ID is full"));
            l->show();
        }
        // buttonstate(120) redraws the page on both the full and the success paths.
        w->buttonstate(120);
        return;
    }
    camidint = unchoosedrs485camidlist.at(1);
    camid = QString::number(camidint);
    w->setText(5, camid);
    // Only a set-up that switches an IP slot to RS-485 resets the model and format.
    if (w->setupMode && viscatype == QLatin1String("ip")) {
        cammodel = QStringLiteral("no model");
        resolution = QStringLiteral("no");
        framerate = QStringLiteral("format");
    }
    viscatype = QStringLiteral("485");
    enableSetupButtons();
    w->showPage(SystemPage);
    w->writeStatusLine();
    w->buttonstate(120);
}

void ButtonActions::saveConfigToUsb()
{
    const usbexport::SaveResult r = usbexport::saveConfigToUsb(usbBox);
    // Only Saved sets the flag; any other result leaves USBsave unchanged.
    if (r == usbexport::SaveResult::Saved)
        markUsbSaved();
}
