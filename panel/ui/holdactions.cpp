// Press-and-hold keys: what a 2 s hold (5 s for key 120) does, and what a
// shorter press of the keys with two meanings does.
#include "buttonactions.h"

#include "camselect.h"
#include "camcommand.h"
#include "ctlcmd.h"
#include "displayformats.h"
#include "favpicks.h"
#include "globals.h"
#include "mainwindow.h"
#include "mainwindowform.h"
#include "matrix.h"
#include "profileactions.h"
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
#include <QTimer>

Q_LOGGING_CATEGORY(lcHold, "vorel.ui.hold")

using namespace pagemodel;
namespace df = displayformat;

// Restyles each enabled function of one knob row as normal, except ids 21 and 22, and disables the
// read-out that each function drives, except read-outs 19 and 20.
void ButtonActions::drawKnobRowPlain(int menu, int knob)
{
    for (QAbstractButton *f : w->knobFunctions(menu, knob)) {
        const int fid = w->buttonGroup->id(f);
        if (f->isEnabled() && fid != 21 && fid != 22)
            f->setStyleSheet(style::resolved(style::kNormal));
        const int r = readoutOf(fid);
        // A negative readoutOf means the function has no read-out button.
        if (r >= 0 && r != 19 && r != 20)
            w->buttonGroup->button(r)->setEnabled(false);
    }
}

// Camera keys are handled first, then the favourite keys, then the fixed keys; any other key is
// ignored.
void ButtonActions::hold(int key)
{
    // Camera keys are numbered from kCameraKeyBase + 1, so key base + 1 is slot 1 and the base
    // itself is not a camera key.
    if (key > MainWindow::kCameraKeyBase && key <= MainWindow::kCameraKeyBase + MainWindow::kCameraCount) {
        holdCameraKey(key - MainWindow::kCameraKeyBase);
        return;
    }
    // The range covers the favourites and the six empty placeholders
    // kFavEmptyFirst..kFavEmptyFirst + 5.
    if (key >= kFavFirst && key <= kFavEmptyFirst + 5) {
        // Remembered so that editFavourite later knows which favourite the chosen pick replaces.
        w->favEditKey = key;
        w->buttonGroup->button(key)->setStyleSheet(style::resolved(style::kNormal));
        const displayformat::CameraKind k = displayformat::currentKind();
        // Only the 17 real picks are restyled; "None" stays as it is.
        for (int pick = kPickNone - 17; pick < kPickNone; ++pick) {
            const bool offered = favpicks::available(pick, key, k, fav1ids, fav2ids);
            w->setButton(pick, offered ? style::kNormal : style::kUnavailable, offered);
        }
        w->showPage(FavPickPage1);
        return;
    }
    switch (key) {
    // A hold turns the matrix off and restores the plain caption; a short press of the same key
    // shows the matrix page instead.
    case 18:
        w->setText(18, QStringLiteral("Matrix"));
        sendImageAdjust(CTL_7E_0210_OFF);
        return;
    case 37:
        holdPedestal();
        return;
    case 48:
    case 49: {
        // A hold sets the reverse flag and a short press clears it; both select position 2 of the
        // knob row, tilt on knob 1 and pan on knob 2.
        const bool tilt = key == 48;
        (tilt ? tiltreverseflag : panreverseflag) = true;
        (tilt ? zf1clickedid : zf2clickedid) = 2;
        drawKnobRowPlain(ZfPage, tilt ? 1 : 2);
        w->setButtonStyle(key, style::kSelected);
        w->setText(key, tilt ? QStringLiteral("Tilt") : QStringLiteral("Pan"));
        return;
    }
    case 57:
#ifdef HAVE_VOREL_PANEL_CONTROL
        if (gController)
            gController->cam_reset();
#endif
        return;
    case 107:
        holdPushTrigger();
        return;
    case 110:
        factoryReset();
        return;
    // Button 122 is enabled and the version window opened only when 122 was disabled, so a
    // repeated hold does not restart the single-shot timer that closes the window after
    // kLongHoldMs.
    case MainWindow::kLongHoldKey:
        qCDebug(lcHold) << "longpressed";
        if (!w->buttonGroup->button(122)->isEnabled()) {
            w->buttonGroup->button(122)->setEnabled(true);
            w->versionWindowOpen = true;
            w->versionWindowTimer->start(MainWindow::kLongHoldMs);
        }
        return;
    default:
        return;
    }
}

void ButtonActions::shortPress(int key)
{
    switch (key) {
    case 18: {
        // The hint is added only when the caption lacks it, so repeated presses do not change the
        // text.
        if (!w->pageButton(18)->text().contains(QLatin1String("Hold")))
            w->setText(18, QStringLiteral("Matrix \nHold to turn off"));
        w->matrixPage->show();
        matrixflag = true;
        // The matrix page gets the current red and blue gains and the slot before its first-click
        // check runs.
        emit w->signal_sendredbluegain(w->values.reddataint, w->values.bluedataint);
        emit w->signal_sendcamdefaultid(w->currentSlot);
        usermatrixid1 = settings::loadUserMatrixId(camidint);
        w->matrixPage->matrixfirstclickjudget(w->flags.matrixfirstclickflag, usermatrixid1);
        // Cleared after use, so only the first press is handed to the matrix page as a first
        // click.
        w->flags.matrixfirstclickflag = false;
        return;
    }
    case 37:
        exp2clickedid = 4;
        // pedflag false makes read-outs 19 and 20 show red and blue gain again; holdPedestal sets
        // it and shows the pedestals instead.
        pedflag = false;
        w->setText(19, QString::number(w->values.reddataint));
        w->setText(20, QString::number(w->values.bluedataint));
        w->setText(21, QStringLiteral("RED"));
        w->setText(22, QStringLiteral("BLUE"));
        // The row is redrawn before key 37 is marked, so the plain style does not overwrite its
        // selection.
        drawKnobRowPlain(ExpPage, 2);
        w->setButtonStyle(37, style::kSelected);
        w->buttonGroup->button(35)->setEnabled(true);
        return;
    case 48:
    case 49: {
        const bool tilt = key == 48;
        (tilt ? zf1clickedid : zf2clickedid) = 2;
        drawKnobRowPlain(ZfPage, tilt ? 1 : 2);
        (tilt ? tiltreverseflag : panreverseflag) = false;
        w->setText(key, tilt ? QStringLiteral("Tilt \nHold to reverse") : QStringLiteral("Pan \nHold to reverse"));
        w->setButtonStyle(key, style::kSelected);
        return;
    }
    case MainWindow::kLongHoldKey:
        // A short press of the long-hold key hands out RS-485 addresses; only a hold opens the
        // version window.
        allocateRs485();
        return;
    default:
        return;
    }
}

void ButtonActions::holdPedestal()
{
    pedflag = true;
    w->setText(21, QStringLiteral("R PED"));
    w->setText(22, QStringLiteral("B PED"));
    w->pageButton(21)->click();
    w->pageButton(22)->click();
    const bool autoWb = w->flags.wbautoflag;
    // Under auto white balance both read-outs show "Auto" instead of pedestal numbers; the same
    // flag is passed on to the auto black balance.
    w->setText(19, autoWb ? QStringLiteral("Auto") : QString::number(w->values.redpeddataint));
    w->setText(20, autoWb ? QStringLiteral("Auto") : QString::number(w->values.bluepeddataint));
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_autoBlackBalance(autoWb, 1);
#endif
}

void ButtonActions::holdPushTrigger()
{
    ModeFlags &f = w->flags;
    f.wbmanuflag = false;
    // Mode 4 matches the mode passed to cam_autoWhiteBalance below.
    w->autowbmode = 4;
    f.wbautoflag = true;
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_autoWhiteBalance(true, 1, 4);
#endif
    if (!f.wbautoflag)
        return;
    const df::CameraKind k = df::currentKind();
    // Button 103 is reset for every model except QX71, QX80 and QX60-MK.
    if (!(k.is(df::model::kQX71) || k.is(df::model::kQX80) || k.is(df::model::kQX60MK)))
        w->setButtonStyle(103, style::kNormal);
    // Buttons 104..107 are all reset first, then 107 alone is marked selected.
    for (int b = 104; b <= 107; ++b)
        w->setButtonStyle(b, style::kNormal);
    w->setButtonStyle(107, style::kSelected);
    w->setButtonStyle(11, style::kSelected);
    w->setButtonStyle(10, style::kNormal);
    // With auto white balance the red/blue knobs and their read-outs are disabled and show "Auto".
    w->setButton(21, style::kUnavailable, false);
    w->setButton(22, style::kUnavailable, false);
    w->setText(19, QStringLiteral("Auto"));
    w->setText(20, QStringLiteral("Auto"));
    w->buttonGroup->button(19)->setEnabled(false);
    w->buttonGroup->button(20)->setEnabled(false);
}

void ButtonActions::holdCameraKey(int slot)
{
    // Set before the click, so the click runs with set-up mode on.
    w->setupMode = true;
    w->cameraButton(slot)->click();
    w->flags.osdonflag = false;
    // The OSD state is cleared both in the window flags and in the shared configuration before the
    // camera menu is called.
    gSystemConfig.osdMenuOn = 0;
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_call_menu();
#endif
    // The camera buttons and page arrows stay disabled while the slot is set up, which keeps the
    // user on that slot.
    for (QAbstractButton *b : w->camButtonGroup->buttons())
        b->setEnabled(false);
    w->ui->campageinc->setEnabled(false);
    w->ui->campagedec->setEnabled(false);
    w->ui->label->setStyleSheet(QString::fromUtf8(style::kStatusOrange));
    // Its own address is free again while the slot is set up anew.
    if (viscatype == QLatin1String("485"))
        markRs485Address(settings::loadSlotSetup(slot).camidint, true);
    w->showPage(LinkTypePage);
    profiles->offerSync();
}

void ButtonActions::editFavourite(int pick)
{
    // Looks up the knob and position of the favourite being edited: knob 1 first, then knob 2.
    const int key = w->favEditKey;
    int knob = 1;
    int i = fav1ids.indexOf(key);
    if (i < 0) {
        knob = 2;
        i = fav2ids.indexOf(key);
    }
    // Only the first three positions can be replaced, and only with a pick that available() still
    // accepts.
    if (i < 0 || i > 2 || !favpicks::available(pick, key, displayformat::currentKind(), fav1ids, fav2ids))
        return;
    QList<int> &favs = knob == 1 ? fav1ids : fav2ids;
    // Empty placeholders: knob 1 uses 208..210, knob 2 211..213.
    const int replacement = pick == kPickNone ? kFavEmptyFirst + (knob == 1 ? 0 : 3) + i : pick + kPickToFavourite;
    favs[i] = replacement;
    (knob == 1 ? fav1clickedid : fav2clickedid) = -1;
    w->favpagestate();
    drawKnobRowPlain(FavPage, knob);
    w->showPage(FavPage);
}
