#pragma once
// The MCU's side of the UART frame format, written independently of the panel
// so that the simulator checks the panel rather than agreeing with it.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace mcusim {

// 5A/00 L L cmd payload cs DD, L little-endian and counting every byte.
QByteArray frame(uint8_t start, uint8_t cmd, const QByteArray &payload);

// Frames the microcontroller sends (start byte 00, direction 00).
QByteArray knobFrame(int knob, bool up, int detents);
QByteArray keyFrame(uint8_t key);
QByteArray versionFrame(uint8_t v);
QByteArray ackFrame(uint8_t code);

struct RxFrame {
    QByteArray bytes;
    bool valid = false;  // length, end byte and checksum correct
    uint8_t cmd = 0;
    QString kind;  // "update-start", "update-data", "update-end", "other", "bad"
};

// Cuts frames sent to the MCU (start byte 5A) out of a byte stream.
class RxAssembler
{
public:
    void append(const QByteArray &b) { m_buf.append(b); }
    std::optional<RxFrame> next();

private:
    QByteArray m_buf;
};

// Parses "0x15", "21" (hex digits) or "2.1" into a version byte.
std::optional<uint8_t> parseVersion(const QString &text);

}  // namespace mcusim

Q_DECLARE_METATYPE(mcusim::RxFrame)
