#pragma once
// PIN lock state: the flag and the PIN chosen at the last lock, kept in the
// lock file so a locked panel comes up locked. No built-in or master PIN.

#include <QString>
#include <QStringList>

class PinLock
{
public:
    enum class Result { Locked, BadPin, Unlocked, WrongPin };

    static inline const QString kBadPinText = QStringLiteral("Bad PIN - must be 4 digits");
    static inline const QString kWrongPinText = QStringLiteral("Wrong PIN - try again");

    // lockdataload: restores the flag and PIN from the lock file (unlocked, empty PIN without one).
    void lockdataload();

    bool panelLocked() const { return m_locked; }
    QString storedPin() const { return m_pin; }

    // Opening the entry: every digit "-".
    void resetDigits();
    // Knob numbers (-1 or 0..99) into the four digits; returns the field text.
    QString setDigits(int left, int right);
    QString fieldText() const { return m_digits.join(QString()); }

    // Lock with the digits shown; an incomplete PIN is refused. Writes the lock
    // file in both cases (after a refusal with the unchanged values).
    Result lock();
    // Unlock when the digits equal the stored PIN; a refusal writes nothing.
    Result unlock();

private:
    bool m_locked = false;
    QString m_pin;
    QStringList m_digits{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
};
