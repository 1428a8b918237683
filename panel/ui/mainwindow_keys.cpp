// Press-and-hold keys: a key held for 2 s (5 s for key 120) runs its hold
// action; a shorter press runs its short-press action on release. Only the
// last pressed key can fire: each press rewires the one hold timer.
#include "mainwindow.h"

#include "globals.h"
#include "mainwindowform.h"
#include "poweroff.h"
#include "stylesheets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QTimer>

using namespace pagemodel;

namespace {
// Reads the selected look from the orange background text in the style sheet, in both the compact
// and the spaced spelling. Any other spelling reads as not selected.
bool styleIsSelected(const QString &s)
{
    return s.contains(QLatin1String("background-color:rgb(255,140,0)")) ||
           s.contains(QLatin1String("background-color: rgb(255, 140, 0)"));
}
// Detects the grey (unavailable) look the same way, from either spelling of the gray background.
bool styleIsGrey(const QString &s)
{
    return s.contains(QLatin1String("background-color:gray")) ||
           s.contains(QLatin1String("background-color: gray"));
}
// Page keys that take a held look: the listed hold ids plus the favourite range, including the six
// empty favourites.
bool isPageHoldKey(int key)
{
    return contains(holdKeyButtonIds, key) || (key >= kFavFirst && key <= kFavEmptyFirst + 5);
}
}  // namespace

// Connects press and release of every hold key to handleKeyEvent. Camera button n becomes key
// kCameraKeyBase + n (camera 1 is key 401) and help is key 0. This must run after both button
// groups are filled, because it looks the buttons up by id.
void MainWindow::wireHoldKeys()
{
    auto wire = [this](QAbstractButton *b, int key) {
        connect(b, &QAbstractButton::pressed, this, [this, key] { handleKeyEvent(true, key); });
        connect(b, &QAbstractButton::released, this, [this, key] { handleKeyEvent(false, key); });
    };
    for (int id : holdKeyButtonIds)
        wire(buttonGroup->button(id), id);
    for (int id = kFavFirst; id <= kFavEmptyFirst + 5; ++id)
        wire(buttonGroup->button(id), id);
    wire(ui->help, kHelpKey);
    for (int id = 1; id <= kCameraCount; ++id)
        wire(camButtonGroup->button(id), kCameraKeyBase + id);
}

// Reverses the key numbering: 0 gives help, 401–500 gives a camera button, and anything else is
// looked up in the page group, which may yield null.
QAbstractButton *MainWindow::keyButton(int key) const
{
    if (key == kHelpKey)
        return ui->help;
    if (key > kCameraKeyBase && key <= kCameraKeyBase + kCameraCount)
        return camButtonGroup->button(key - kCameraKeyBase);
    return buttonGroup->button(key);
}

bool MainWindow::keyLooksSelected(int key) const
{
    QAbstractButton *b = keyButton(key);
    return b && styleIsSelected(b->styleSheet());
}

// Help has its own held and released pair. Camera keys are not page hold keys, so they are never
// restyled. Page keys keep their selected or grey distinction while held.
void MainWindow::restyleHeld(int key, bool held)
{
    if (key == kHelpKey) {
        ui->help->setStyleSheet(style::resolved(held ? style::kHelpHeld : style::kHelpReleased));
        return;
    }
    if (!isPageHoldKey(key))
        return;
    QAbstractButton *b = buttonGroup->button(key);
    const QString current = b->styleSheet();
    const bool selected = styleIsSelected(current);
    const bool grey = styleIsGrey(current);
    if (held)
        b->setStyleSheet(style::resolved(selected ? style::kHeldSelected
                                                  : grey ? style::kHeldUnavailable : style::kHeldNormal));
    else
        b->setStyleSheet(style::resolved(selected ? style::kSelected
                                                  : grey ? style::kUnavailable : style::kNormal));
}

void MainWindow::handleKeyEvent(bool pressed, int key)
{
    // A press resets holdFired and creates the single-shot timer on first use.
    if (pressed) {
        holdFired = false;
        if (!holdTimer) {
            holdTimer = new QTimer(this);
            holdTimer->setSingleShot(true);
        }
        // Dropping the previous connection means a key pressed earlier cannot fire once another
        // key is pressed.
        holdTimer->disconnect();
        holdTimer->stop();

        bool armed = false;
        // Arming rules: help and listed hold keys always arm. Favourites arm only while the panel
        // is unlocked. Camera keys are refused while locked if the button shows a label. Unarmed
        // keys return with the timer stopped and no held look.
        if (key == kHelpKey || contains(holdKeyButtonIds, key)) {
            armed = true;
        } else if (key >= kFavFirst && key <= kFavEmptyFirst + 5) {
            armed = !panelLocked;
        } else if (key > kCameraKeyBase && key <= kCameraKeyBase + kCameraCount) {
            QAbstractButton *cam = keyButton(key);
            armed = !(panelLocked && cam && !cam->text().isEmpty());
        }
        if (!armed)
            return;
        heldKey = key;
        restyleHeld(key, true);
        connect(holdTimer, &QTimer::timeout, this, [this, key] { holdAction(key); });
        // Key 120 needs 5000 ms, and every other key needs 2000 ms.
        holdTimer->start(key == kLongHoldKey ? kLongHoldMs : kHoldMs);
        return;
    }

    // A release with no timer created yet (no press so far) does nothing.
    if (!holdTimer)
        return;
    holdTimer->stop();
    restyleHeld(key, false);
    // Once the hold action has fired, the release only restores the look; no short-press action
    // follows.
    if (holdFired)
        return;
    // Only these five keys have a short-press action; a quick release of any other key only
    // restores its style.
    switch (key) {
    case 18:
    case 37:
    case 48:
    case 49:
    case kLongHoldKey:
        shortPressAction(key);
        break;
    default:
        break;
    }
}

// holdFired is set first so that the coming release skips the short-press action. Holding help
// hides the window and shows the power-off overlay; every other key goes to holdActionHook.
void MainWindow::holdAction(int key)
{
    holdFired = true;
    if (key == kHelpKey) {
        poweroffflag = true;
        hide();
        powerOverlay->show();
        return;
    }
    if (holdActionHook)
        holdActionHook(key);
}

void MainWindow::shortPressAction(int key)
{
    if (shortPressActionHook)
        shortPressActionHook(key);
}
