/*
 * Cuts a serial byte stream into frames by their first byte. An incomplete frame waits in m_buf
 * for more bytes, and bytes that start no frame collect in m_raw. feed() returns frames in arrival
 * order, with any raw run placed before the frame that follows it; flush() gives up on whatever is
 * left. Checksums are checked for each kind, but a frame with a bad checksum is still returned,
 * with checksumOk false.
 */
#include "serialframer.h"

namespace {

constexpr int kMaxVisca = 32;

// 0x44 counts as a start when the next byte is 0x2A or has not arrived yet, so a lone 0x44 at the
// end waits instead of joining the raw run.
bool isStart(const QByteArray &b, int i)
{
    const uint8_t c = uint8_t(b.at(i));
    if ((c & 0xF0) == 0x80 || c == 0xFF || c == 0xA0)
        return true;
    return c == 0x44 && (i + 1 >= b.size() || uint8_t(b.at(i + 1)) == 0x2A);
}

}  // namespace

QList<SerialFrame> SerialFramer::feed(const QByteArray &data)
{
    QList<SerialFrame> out;
    m_buf += data;
    auto emitRaw = [&]() {
        if (!m_raw.isEmpty()) {
            out.append({SerialFrame::Raw, m_raw, true});
            m_raw.clear();
        }
    };
    while (!m_buf.isEmpty()) {
        if (!isStart(m_buf, 0)) {
            m_raw += m_buf.at(0);
            m_buf.remove(0, 1);
            continue;
        }
        const uint8_t c = uint8_t(m_buf.at(0));
        int need = 0;
        SerialFrame::Kind kind = SerialFrame::Raw;
        if ((c & 0xF0) == 0x80) {
            // A VISCA frame runs to the first 0xFF after its start byte. With none in sight it
            // waits until 32 bytes are buffered, then moves the start byte to the raw run and
            // scans again.
            const int ff = m_buf.indexOf(char(0xFF), 1);
            if (ff < 0) {
                if (m_buf.size() < kMaxVisca)
                    break;
                m_raw += m_buf.at(0);
                m_buf.remove(0, 1);
                continue;
            }
            need = ff + 1;
            kind = SerialFrame::Visca;
        } else if (c == 0xFF) {
            need = 7;
            kind = SerialFrame::PelcoD;
        } else if (c == 0xA0) {
            need = 8;
            kind = SerialFrame::PelcoP;
        } else {
            need = 9;
            kind = SerialFrame::Aux;
        }
        if (m_buf.size() < need)
            break;
        SerialFrame f{kind, m_buf.left(need), true};
        const auto *u = reinterpret_cast<const uint8_t *>(f.bytes.constData());
        // Pelco-D: byte 6 is the low byte of the sum of bytes 1 to 5, so 01 00 04 20 00 needs
        // 0x25. Pelco-P: byte 6 must be 0xAF and byte 7 the XOR of bytes 0 to 6. Aux: byte 8 is
        // the inverted low byte of the sum of bytes 2 to 7.
        if (kind == SerialFrame::PelcoD) {
            unsigned sum = 0;
            for (int i = 1; i <= 5; ++i)
                sum += u[i];
            f.checksumOk = uint8_t(sum) == u[6];
        } else if (kind == SerialFrame::PelcoP) {
            uint8_t x = 0;
            for (int i = 0; i <= 6; ++i)
                x ^= u[i];
            f.checksumOk = u[6] == 0xAF && x == u[7];
        } else if (kind == SerialFrame::Aux) {
            unsigned sum = 0;
            for (int i = 2; i <= 7; ++i)
                sum += u[i];
            f.checksumOk = uint8_t(~sum) == u[8];
        }
        emitRaw();
        out.append(f);
        m_buf.remove(0, need);
    }
    // A raw run is emitted here only when a partial frame waits behind it; with nothing buffered
    // it stays to join the next feed or to be flushed.
    if (!m_raw.isEmpty() && !m_buf.isEmpty())
        emitRaw();
    return out;
}

// Appends the buffered frame bytes to the raw run and returns it all as one raw frame, leaving the
// framer empty.
QList<SerialFrame> SerialFramer::flush()
{
    QList<SerialFrame> out;
    m_raw += m_buf;
    m_buf.clear();
    if (!m_raw.isEmpty())
        out.append({SerialFrame::Raw, m_raw, true});
    m_raw.clear();
    return out;
}
