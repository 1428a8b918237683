/*
 * Builds the frames the simulated MCU sends, and cuts frames addressed to it out of a byte stream.
 * Every frame is a start byte, a 16-bit little-endian length counting all bytes, a command, the
 * payload, an 8-bit additive checksum over all preceding bytes, and end byte 0xDD.
 * RxAssembler::next checks that layout on input and names the update frames. parseVersion turns
 * text into a version byte.
 */
#include "mcuwire.h"

#include <QStringList>

namespace mcusim {

namespace {
// Largest accepted incoming length: 1024 payload bytes plus the 6 framing bytes.
constexpr int kMaxToMcu = 1024 + 6;

uint8_t sum(const char *p, int n)
{
    unsigned s = 0;
    for (int i = 0; i < n; ++i)
        s += uint8_t(p[i]);
    // Truncating keeps the sum modulo 256.
    return uint8_t(s);
}
}  // namespace

QByteArray frame(uint8_t start, uint8_t cmd, const QByteArray &payload)
{
    // The 6 is start, two length bytes, command, checksum and end. A 4-byte payload gives length
    // 10, sent as 0A 00.
    const int len = payload.size() + 6;
    QByteArray f;
    f.append(char(start)).append(char(len & 0xFF)).append(char(len >> 8)).append(char(cmd)).append(payload);
    f.append(char(sum(f.constData(), f.size())));
    f.append(char(0xDD));
    return f;
}

QByteArray knobFrame(int knob, bool up, int detents)
{
    // The count fills the low nibble only, so 16 detents would wrap to 0.
    const char k = char((up ? 0x40 : 0x80) | (detents & 0x0F));
    QByteArray p;
    p.append(char(0x01)).append(knob == 1 ? k : char(0)).append(knob == 2 ? k : char(0)).append(char(0));
    return frame(0x00, 0x00, p);
}

QByteArray keyFrame(uint8_t key)
{
    QByteArray p;
    p.append(char(0x01)).append(char(0)).append(char(0)).append(char(key));
    return frame(0x00, 0x00, p);
}

QByteArray versionFrame(uint8_t v)
{
    QByteArray p;
    p.append(char(0x02)).append(char(v));
    return frame(0x00, 0x00, p);
}

QByteArray ackFrame(uint8_t code)
{
    QByteArray p;
    p.append(char(0x00)).append(char(0x00)).append(char(code));
    return frame(0x00, 0x00, p);
}

std::optional<RxFrame> RxAssembler::next()
{
    while (!m_buf.isEmpty()) {
        // Bytes before a start byte are discarded without producing a frame.
        if (uint8_t(m_buf[0]) != 0x5A) {
            m_buf.remove(0, 1);
            continue;
        }
        if (m_buf.size() < 4)
            return std::nullopt;
        const int len = uint8_t(m_buf[1]) | (uint8_t(m_buf[2]) << 8);
        // For an implausible length, only the start byte is dropped and reported as a one-byte bad
        // frame. A real frame starting later in the buffer is still found.
        if (len < 6 || len > kMaxToMcu) {
            RxFrame bad{m_buf.left(1), false, 0, QStringLiteral("bad")};
            m_buf.remove(0, 1);
            return bad;
        }
        if (m_buf.size() < len)
            return std::nullopt;
        RxFrame f;
        f.bytes = m_buf.left(len);
        f.cmd = uint8_t(f.bytes[3]);
        // Valid needs the end byte 0xDD and a checksum matching the sum of everything before it.
        f.valid = uint8_t(f.bytes[len - 1]) == 0xDD && uint8_t(f.bytes[len - 2]) == sum(f.bytes.constData(), len - 2);
        if (!f.valid) {
            f.kind = QStringLiteral("bad");
            f.bytes = m_buf.left(1);
            m_buf.remove(0, 1);
            return f;
        }
        m_buf.remove(0, len);
        // Update start and end are 8-byte frames with command 0x01 and payload 80 01 or 80 02. Any
        // other valid frame is "other".
        if (f.cmd == 0x81)
            f.kind = QStringLiteral("update-data");
        else if (f.cmd == 0x01 && len == 8 && uint8_t(f.bytes[4]) == 0x80 && uint8_t(f.bytes[5]) == 0x01)
            f.kind = QStringLiteral("update-start");
        else if (f.cmd == 0x01 && len == 8 && uint8_t(f.bytes[4]) == 0x80 && uint8_t(f.bytes[5]) == 0x02)
            f.kind = QStringLiteral("update-end");
        else
            f.kind = QStringLiteral("other");
        return f;
    }
    return std::nullopt;
}

std::optional<uint8_t> parseVersion(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.contains(QLatin1Char('.'))) {
        const QStringList parts = t.split(QLatin1Char('.'));
        if (parts.size() != 2)
            return std::nullopt;
        bool ok2 = false;
        const uint hi = parts[0].toUInt(&ok), lo = parts[1].toUInt(&ok2);
        if (!ok || !ok2 || hi > 15 || lo > 15)
            return std::nullopt;
        // Each side is a nibble, so "1.5" gives 0x15 and "1.16" is rejected.
        return uint8_t(hi << 4 | lo);
    }
    // Text without a dot is read as hex digits, so "21" gives 0x21, not 21 decimal.
    const uint v = t.toUInt(&ok, 16);
    if (!ok || v > 255)
        return std::nullopt;
    return uint8_t(v);
}

}  // namespace mcusim
