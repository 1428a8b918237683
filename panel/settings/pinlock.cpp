/*
 * Keeps the panel's lock flag and PIN, restores them from the lock file and writes them back, and
 * builds the four-digit entry from two knob values. setDigits fills the digit list that lock() and
 * unlock() read through fieldText(), so a PIN is stored and compared only as the text the field
 * shows.
 */
#include "pinlock.h"

#include "settingsfiles.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPinLock, "vorel.pinlock")

namespace {
// True only for exactly four characters, each in '0'..'9': "0742" passes, while "123" and "12a4"
// fail.
bool isPin(const QString &s)
{
    if (s.size() != 4)
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
}  // namespace

void PinLock::lockdataload()
{
    const settings::LockData d = settings::loadLockData();
    m_locked = d.locked;
    m_pin = d.pin;
    // A lock without a four-digit PIN could never be lifted on the panel.
    if (m_locked && !isPin(m_pin)) {
        qCWarning(lcPinLock) << "lock file holds no valid PIN; starting unlocked";
        m_locked = false;
    }
}

void PinLock::resetDigits()
{
    for (QString &d : m_digits)
        d = QStringLiteral("-");
}

QString PinLock::setDigits(int left, int right)
{
    auto pair = [this](int n, int first) {
        if (n < 0 || n > 99) {
            // A knob value outside 0..99, such as the -1 set when the entry opens, shows its pair
            // as "--", and lock() refuses any field that holds a "-".
            m_digits[first] = m_digits[first + 1] = QStringLiteral("-");
        } else {
            // Each knob fills two digits: left 7 and right 42 give "0","7","4","2", so the field
            // reads "0742".
            m_digits[first] = QString::number(n / 10);
            m_digits[first + 1] = QString::number(n % 10);
        }
    };
    pair(left, 0);
    pair(right, 2);
    return fieldText();
}

PinLock::Result PinLock::lock()
{
    const QString text = fieldText();
    Result r = Result::BadPin;
    if (!text.contains(QLatin1Char('-'))) {
        m_pin = text;
        m_locked = true;
        r = Result::Locked;
    }
    // Written on a refusal too, carrying the previous flag and PIN unchanged.
    settings::saveLockData({m_locked, m_pin});
    return r;
}

PinLock::Result PinLock::unlock()
{
    // The field is always four characters, so an empty stored PIN, or any stored PIN of another
    // length, never matches.
    if (fieldText() != m_pin)
        return Result::WrongPin;
    m_locked = false;
    settings::saveLockFlag(false);
    return Result::Unlocked;
}
