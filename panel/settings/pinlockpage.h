#pragma once
// The full-screen PIN entry and the " Unlock" button it puts on the main
// window. The knobs choose the digits (the controller's signal_pinsend goes to
// slot_pinrev); what the lock restricts elsewhere is applied by the main
// window on locked()/unlocked() (see lockeffects.h).

#include "pinlock.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class PinLockPage : public QWidget
{
    Q_OBJECT
public:
    explicit PinLockPage(QWidget *parent = nullptr);

    PinLock &lockState() { return m_lock; }
    const PinLock &lockState() const { return m_lock; }
    bool panelLocked() const { return m_lock.panelLocked(); }

    // Builds " Unlock" on the main window (hidden); it opens the entry for unlocking.
    QPushButton *createLockUnlockButton(QWidget *mainWindow);
    QPushButton *lockUnlockButton() const { return m_unlockOpener; }

    void openForLock();    // button 109
    void openForUnlock();  // lockUnlockButton

    QLineEdit *pinField() const { return m_field; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *lockButton() const { return m_lockButton; }
    QPushButton *unlockButton() const { return m_unlockButton; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void slot_pinrev(int pinleftnum, int pinrightnum);
    void slot_lock();
    void slot_unlock();
    void slot_cancel();

signals:
    void locked();
    void unlocked();
    void cancelled();

private:
    void open(bool forLock);
    void showError(const QString &text);

    PinLock m_lock;
    QLineEdit *m_field = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_lockButton = nullptr;
    QPushButton *m_unlockButton = nullptr;
    QPushButton *m_unlockOpener = nullptr;
};
