/*
 * Builds a fixed-size black window for PIN entry: a read-only field that the knob slot fills, a
 * hidden error line, Cancel, and either Lock or unLock in the same place. open() resets the shared
 * knob globals and the PinLock digits before showing the window. Each slot hands the request to
 * PinLock and, on success, clears setlockpinflag, closes, then emits locked(), unlocked() or
 * cancelled(). createLockUnlockButton puts a hidden button on another window that reopens this
 * page for unlocking.
 */
#include "pinlockpage.h"

#include "board.h"
#include "globals.h"
#include "uiglobals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace {
constexpr char kPageStyle[] = "background-color:black;";
constexpr char kButtonStyle[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; border-radius:10%; ";
constexpr char kUnlockOpenerStyle[] =
    "border:2px solid rgb(200, 200, 200) ; border-radius:18%; color :white; text-align:left; "
    "background-color:rgb(60,60,60);font-weight: bold ;font-size:16px ;";
constexpr char kErrorStyle[] =
    "color:red; border: none; font-weight: bold ; font-size:16px;qproperty-alignment: 'AlignCenter';";

// The button is owned by parent and takes no focus, so a click leaves keyboard focus where it was.
QPushButton *pageButton(QWidget *parent, const QString &text, QRect geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setStyleSheet(QLatin1String(kButtonStyle));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *knobIcon(QWidget *parent, const QString &boardImage, QRect geometry)
{
    auto *l = new QLabel(parent);
    l->setGeometry(geometry);
    // board::path maps the image path, and the label belongs to parent, so the page never keeps a
    // pointer to it.
    l->setPixmap(QPixmap(board::path(boardImage)));
    l->setStyleSheet(QStringLiteral("border: none;"));
    return l;
}
}  // namespace

PinLockPage::PinLockPage(QWidget *parent) : QWidget(parent)
{
    // Qt::Window makes this a top-level window even though it has a parent.
    setWindowFlag(Qt::Window, true);
    setFixedSize(480, 850);
    setStyleSheet(QLatin1String(kPageStyle));

    auto *label = new QLabel(QStringLiteral("PIN："), this);
    label->setGeometry(120, 300, 101, 51);
    label->setStyleSheet(QStringLiteral("color:white; border: none;  font-size:50px;"));

    // Read-only and without focus, the field changes only through open() and slot_pinrev.
    m_field = new QLineEdit(QStringLiteral("----"), this);
    m_field->setGeometry(230, 300, 131, 51);
    m_field->setStyleSheet(QStringLiteral("color:white; border: none; font-size:50px;"));
    m_field->setFocusPolicy(Qt::NoFocus);
    m_field->setReadOnly(true);

    knobIcon(this, QStringLiteral("/opt/UI/-01.png"), QRect(245, 355, 40, 40));
    knobIcon(this, QStringLiteral("/opt/UI/-02.png"), QRect(305, 355, 40, 40));

    // Starts with the bad-PIN text; showError replaces it with whichever message applies.
    m_error = new QLabel(PinLock::kBadPinText, this);
    m_error->setGeometry(110, 395, 250, 21);
    m_error->setStyleSheet(QLatin1String(kErrorStyle));
    m_error->hide();

    m_cancel = pageButton(this, QStringLiteral("Cancel"), QRect(70, 420, 141, 91));
    m_lockButton = pageButton(this, QStringLiteral("Lock"), QRect(250, 420, 141, 91));
    // Lock and unLock share one geometry, and open() makes exactly one of them visible.
    m_unlockButton = pageButton(this, QStringLiteral("unLock"), QRect(250, 420, 141, 91));
    m_unlockButton->hide();

    connect(m_cancel, &QPushButton::clicked, this, &PinLockPage::slot_cancel);
    connect(m_lockButton, &QPushButton::clicked, this, &PinLockPage::slot_lock);
    connect(m_unlockButton, &QPushButton::clicked, this, &PinLockPage::slot_unlock);
}

QPushButton *PinLockPage::createLockUnlockButton(QWidget *mainWindow)
{
    // A second call returns the existing button, so the main window gets one opener with one
    // connection.
    if (m_unlockOpener)
        return m_unlockOpener;
    m_unlockOpener = new QPushButton(QStringLiteral(" Unlock"), mainWindow);
    m_unlockOpener->setGeometry(410, 380, 91, 51);
    m_unlockOpener->setStyleSheet(QLatin1String(kUnlockOpenerStyle));
    m_unlockOpener->setFocusPolicy(Qt::NoFocus);
    m_unlockOpener->hide();
    connect(m_unlockOpener, &QPushButton::clicked, this, &PinLockPage::openForUnlock);
    return m_unlockOpener;
}

void PinLockPage::openForLock()
{
    open(true);
}

void PinLockPage::openForUnlock()
{
    open(false);
}

void PinLockPage::open(bool forLock)
{
    // setlockpinflag stays raised while the entry is open and each closing slot lowers it. Both
    // knob values go back to -1, so the field shows "----" until a knob turns.
    setlockpinflag = true;
    pinleftnum = pinrightnum = -1;
    m_lock.resetDigits();
    m_field->setText(m_lock.fieldText());
    m_error->hide();
    m_lockButton->setVisible(forLock);
    m_unlockButton->setVisible(!forLock);
    show();
}

void PinLockPage::slot_pinrev(int left, int right)
{
    // setDigits updates the PinLock digits and returns the four-character text to display.
    m_field->setText(m_lock.setDigits(left, right));
}

void PinLockPage::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}

void PinLockPage::slot_lock()
{
    // On a refusal the page stays open with its digits, so the user can correct them.
    if (m_lock.lock() != PinLock::Result::Locked) {
        showError(PinLock::kBadPinText);
        return;
    }
    setlockpinflag = false;
    m_error->hide();
    // The page is closed before the signal, so receivers react with the entry already hidden.
    close();
    emit locked();
}

void PinLockPage::slot_unlock()
{
    if (m_lock.unlock() != PinLock::Result::Unlocked) {
        showError(PinLock::kWrongPinText);
        return;
    }
    setlockpinflag = false;
    m_error->hide();
    close();
    emit unlocked();
}

void PinLockPage::slot_cancel()
{
    // Cancel leaves PinLock and the lock file untouched.
    setlockpinflag = false;
    close();
    emit cancelled();
}
