/*
 * Turns the byte stream from the microcontroller's UART into knob, key, version and
 * update-acknowledgement events. Bytes read by slot_knobRev go into a FrameAssembler, which cuts
 * out frames whose length field, checksum and end byte check out. decodeFrame turns each frame
 * into an Event, and mcuUartDateHandle turns that into a signal or a global update. The builder
 * functions use the same layout, so a frame they build with command 00 passes isValidFrame.
 * slot_knobInit must open the line before reads or writes do anything; after a lost line the port
 * is null until init runs again.
 */
#include "knobport.h"

#include "globals.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QSerialPort>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMcu, "vorel.mcu")

uchar mcuCheckSum(const uchar *data, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += data[i];
    return static_cast<uchar>(sum & 0xFF);
}

namespace mcu {

namespace {

// Reads the little-endian 16-bit length from at+1 and at+2, so bytes 0A 00 give 10. The caller
// must make sure both bytes are buffered.
int lengthField(const QByteArray &b, int at)
{
    return uint8_t(b[at + 1]) | (uint8_t(b[at + 2]) << 8);
}

// A header that could start a frame from the MCU.
bool plausibleHeader(const QByteArray &b, int at)
{
    // Four bytes are needed: start, two length bytes and the direction byte.
    if (b.size() - at < 4 || uint8_t(b[at + 3]) != kCmdFromMcu)
        return false;
    const int len = lengthField(b, at);
    return len >= kMinFrameLength && len <= kMaxFrameFromMcu;
}

bool verifiedAt(const QByteArray &b, int at, int len)
{
    if (b.size() - at < len)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    // The last byte must be the end byte, and the byte before it the sum of all earlier bytes. For
    // len 8, byte 7 is DD and byte 6 is the checksum of bytes 0..5.
    return p[len - 1] == kEndByte && p[len - 2] == mcuCheckSum(p, len - 2);
}

}  // namespace

bool isValidFrame(const QByteArray &frame)
{
    // The length field must equal the whole array size, so any trailing byte makes the frame
    // invalid.
    return plausibleHeader(frame, 0) && lengthField(frame, 0) == frame.size() &&
           verifiedAt(frame, 0, frame.size());
}

QByteArray FrameAssembler::next()
{
    // Each pass returns a frame, drops one byte, drops noise before a verified frame, or returns
    // empty to wait for more bytes.
    while (m_buf.size() >= 4) {
        if (!plausibleHeader(m_buf, 0)) {
            m_buf.remove(0, 1);
            continue;
        }
        const int len = lengthField(m_buf, 0);
        if (len > m_buf.size()) {
            // Incomplete. If a complete verified frame already follows, the head was noise.
            for (int at = 1; at + kMinFrameLength <= m_buf.size(); ++at) {
                if (plausibleHeader(m_buf, at) && verifiedAt(m_buf, at, lengthField(m_buf, at))) {
                    m_buf.remove(0, at);
                    break;
                }
            }
            // After a skip, the new head is complete and verified, so the loop goes on to take it.
            // Without a skip, the head is still incomplete and the function waits for more bytes.
            if (!plausibleHeader(m_buf, 0) || lengthField(m_buf, 0) > m_buf.size())
                return {};
            continue;
        }
        if (verifiedAt(m_buf, 0, len)) {
            QByteArray frame = m_buf.left(len);
            m_buf.remove(0, len);
            return frame;
        }
        // The head is complete but fails verification. Only one byte is dropped, because a real
        // frame may start inside it.
        m_buf.remove(0, 1);
    }
    return {};
}

Event decodeFrame(const QByteArray &frame)
{
    // Fewer than 5 bytes leaves no type byte at index 4.
    if (frame.size() < 5)
        return {};
    // at() gives 0 for the checksum, the end byte and anything past them. In an 8-byte version
    // frame, indices 6 and 7 therefore read as 0.
    const auto at = [&](int i) { return i < frame.size() - 2 ? uint8_t(frame[i]) : uint8_t(0); };
    switch (static_cast<FrameType>(at(4))) {
    case FrameType::UpdateAck:
        // The ack code is at byte 6, after the zero byte at 5, as ackFrame lays it out.
        return {EventKind::UpdateAck, at(6)};
    case FrameType::Version:
        return {EventKind::Version, at(5)};
    case FrameType::Input: {
        const uint8_t k1 = at(5), k2 = at(6), key = at(7);
        const auto turn = [](uint8_t k, EventKind up, EventKind down) -> Event {
            // The high nibble gives the direction and the low nibble the detents, capped at 2. So
            // 0x43 is up by 2, 0x81 is down by 1, and any other high nibble gives no event.
            const int steps = std::min(k & 0x0F, 2);
            switch (k >> 4) {
            case 4: return {up, steps};
            case 8: return {down, steps};
            default: return {};
            }
        };
        // Knob 1 wins over knob 2, and both win over the keys; each frame yields at most one
        // event.
        if (k1 != 0)
            return turn(k1, EventKind::KnobUp1, EventKind::KnobDown1);
        if (k2 != 0)
            return turn(k2, EventKind::KnobUp2, EventKind::KnobDown2);
        if (key == 0)
            return {};
        // Key value 1 gives Enter1; any other nonzero value gives Enter2.
        return {key == 1 ? EventKind::Enter1 : EventKind::Enter2, 0};
    }
    }
    return {};
}

QByteArray buildFrame(uint8_t startByte, uint8_t cmd, const QByteArray &payload)
{
    // The length counts the whole frame, six framing bytes plus payload, so a 4-byte payload gives
    // 10.
    const int len = payload.size() + kMinFrameLength;
    QByteArray f;
    f.reserve(len);
    f.append(char(startByte));
    f.append(char(len & 0xFF));
    f.append(char((len >> 8) & 0xFF));
    f.append(char(cmd));
    f.append(payload);
    // The checksum covers every byte appended so far, that is bytes 0..len-3.
    f.append(char(mcuCheckSum(reinterpret_cast<const uchar *>(f.constData()), f.size())));
    f.append(char(kEndByte));
    return f;
}

QByteArray inputFrame(uint8_t k1, uint8_t k2, uint8_t key)
{
    const char p[] = {char(FrameType::Input), char(k1), char(k2), char(key)};
    return buildFrame(0x00, kCmdFromMcu, QByteArray(p, sizeof p));
}

QByteArray versionFrame(uint8_t v)
{
    const char p[] = {char(FrameType::Version), char(v)};
    return buildFrame(0x00, kCmdFromMcu, QByteArray(p, sizeof p));
}

QByteArray ackFrame(uint8_t code)
{
    const char p[] = {char(FrameType::UpdateAck), 0, char(code)};
    return buildFrame(0x00, kCmdFromMcu, QByteArray(p, sizeof p));
}

QString versionText(uint8_t v)
{
    // The low nibble is printed in decimal, so 0x2A gives "2.10".
    return QStringLiteral("%1.%2").arg(v >> 4).arg(v & 0x0F);
}

}  // namespace mcu

knobPort::knobPort(int baud, QObject *parent) : QObject(parent), m_baud(baud) {}

knobPort::~knobPort()
{
    delete m_port;
}

bool knobPort::isOpen() const
{
    return m_port && m_port->isOpen();
}

void knobPort::slot_setBaudRate(int rate)
{
    m_baud = rate;
    if (m_port)
        m_port->setBaudRate(rate);
}

void knobPort::slot_knobInit()
{
    // A second init while a line is open does nothing.
    if (m_port)
        return;
    auto *port = new QSerialPort;
    port->setPortName(knobNAME1);
    if (!port->open(QIODevice::ReadWrite)) {
        qCWarning(lcMcu) << "MCU line" << knobNAME1 << "cannot be opened:" << port->errorString();
        delete port;
        return;
    }
    port->setBaudRate(m_baud);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    m_port = port;
    connect(m_port, &QSerialPort::readyRead, this, &knobPort::slot_knobRev);
    // A vanished device (hang-up: reads return nothing or fail) keeps the read
    // notifier firing; without this the thread would spin on it.
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Only resource and read errors count as a lost line; other errors leave the port as it
        // is.
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError)
            lineLost();
    });
}

void knobPort::lineLost()
{
    if (!m_port)
        return;
    // Not reopened: the same name may by then belong to another device (a pty number is reused).
    qCWarning(lcMcu) << "MCU line" << knobNAME1 << "lost, closed:" << m_port->errorString();
    // The port is disconnected first, so no further read or error signal reaches this object.
    // deleteLater is used because lineLost runs inside a signal emitted by that same port.
    m_port->disconnect(this);
    m_port->deleteLater();
    m_port = nullptr;
    // Partial frame bytes from the old line are dropped, so they cannot combine with bytes from a
    // later line.
    m_rx.clear();
}

void knobPort::slot_knobClose()
{
    delete m_port;
    m_port = nullptr;
}

void knobPort::slot_knobRev()
{
    if (!m_port)
        return;
    m_rx.append(m_port->readAll());
    // m_lastFrame ends up holding the last frame of this read, or stays empty when the read
    // completed no frame.
    m_lastFrame.clear();
    // Every complete frame is taken now; a burst of detents must not queue up behind the reads.
    for (QByteArray f = m_rx.next(); !f.isEmpty(); f = m_rx.next()) {
        m_lastFrame = f;
        mcuUartDateHandle(f);
    }
}

void knobPort::mcuUartDateHandle(const QByteArray &frame)
{
    const mcu::Event ev = mcu::decodeFrame(frame);
    switch (ev.kind) {
    case mcu::EventKind::None: break;
    case mcu::EventKind::KnobUp1: emit signal_knobrevup1(ev.value); break;
    case mcu::EventKind::KnobDown1: emit signal_knobrevdown1(ev.value); break;
    case mcu::EventKind::KnobUp2: emit signal_knobrevup2(ev.value); break;
    case mcu::EventKind::KnobDown2: emit signal_knobrevdown2(ev.value); break;
    case mcu::EventKind::Enter1: emit signal_knobreventer1(); break;
    case mcu::EventKind::Enter2: emit signal_knobreventer2(); break;
    case mcu::EventKind::UpdateAck:
        // Only code 1 sets the flag; any other code leaves gMcuRevUpdate unchanged.
        if (ev.value == 1)
            gMcuRevUpdate = true;
        break;
    case mcu::EventKind::Version:
        gMcuVersion.set(mcu::versionText(uint8_t(ev.value)));
        qDebug().noquote() << "-------------------------------------------------gMcuVersion="
                           << QString(QChar(ev.value));
        emit signal_mcuRecVersion();
        break;
    }
}

void knobPort::slot_UpdateMcuUartSend(char *buf, int length)
{
    // The bytes are copied into a QByteArray before they are forwarded.
    if (!buf || length <= 0)
        return;
    slot_UpdateMcuUartSendBytes(QByteArray(buf, length));
}

void knobPort::slot_UpdateMcuUartSendBytes(const QByteArray &frame)
{
    if (!m_port)
        return;
    // Unread input and unsent output are discarded before each write.
    m_port->clear(QSerialPort::AllDirections);
    m_port->write(frame);
}
