/*
 * Plays VISCA-over-IP cameras and the camera search on UDP sockets. Each UdpCamera keeps its own
 * CamState and logs every datagram. It answers with or without the 8-byte header to match what it
 * received, always with reply address 0x90 and always to the sender's address and port.
 * SearchResponder answers a search enquiry with one datagram per UdpCamera in the list it was
 * given.
 */
#include "udpcamera.h"

#include "framelog.h"

#include <QNetworkDatagram>

namespace {

// A VISCA-over-IP message: 2 bytes type, 2 bytes payload length, 4 bytes sequence number.
bool hasHeader(const QByteArray &d)
{
    // Requires the header plus at least one payload byte. Type byte 0 must be 0x01 or 0x02, and
    // the big-endian length must equal the rest exactly: 01 00 00 05, four sequence bytes, then
    // five payload bytes.
    if (d.size() < 9)
        return false;
    const uint8_t t0 = uint8_t(d.at(0));
    const int len = (uint8_t(d.at(2)) << 8) | uint8_t(d.at(3));
    return (t0 == 0x01 || t0 == 0x02) && len == d.size() - 8;
}

// Builds the 8-byte header with a big-endian length and copies the request's sequence bytes back.
QByteArray header(uint8_t t0, uint8_t t1, int len, const QByteArray &seq)
{
    QByteArray h;
    h.append(char(t0)).append(char(t1)).append(char(len >> 8)).append(char(len & 0xFF));
    h.append(seq);
    return h;
}

}  // namespace

UdpCamera::UdpCamera(QHostAddress address, quint16 port, CamState state, FrameLog *log, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_port(port), m_state(state), m_log(log)
{
}

bool UdpCamera::open(QString *error)
{
    if (!m_socket.bind(m_address, m_port)) {
        *error = QStringLiteral("udp %1:%2: %3").arg(m_address.toString()).arg(m_port).arg(m_socket.errorString());
        return false;
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpCamera::onReadable);
    return true;
}

QString UdpCamera::name() const
{
    return QStringLiteral("%1:%2").arg(m_address.toString()).arg(port());
}

void UdpCamera::onReadable()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        handle(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
}

void UdpCamera::handle(const QByteArray &d, const QHostAddress &from, quint16 fromPort)
{
    // A datagram that fails the header test is treated as bare VISCA. A headered message with a
    // wrong length field is therefore logged as visca-raw and gets no reply, because its first
    // byte is not 8x.
    const bool withHeader = hasHeader(d);
    m_log->write(QStringLiteral("udp:%1").arg(name()), name(),
                 withHeader ? QStringLiteral("visca-ip") : QStringLiteral("visca-raw"), d);
    QList<QByteArray> replies;
    if (withHeader) {
        const QByteArray seq = d.mid(4, 4);
        const QByteArray payload = d.mid(8);
        if (uint8_t(d.at(0)) == 0x02) {
            // Control message (sequence reset): acknowledged with a control reply.
            replies << header(0x02, 0x01, 1, seq) + QByteArray(1, char(0x01));
        } else {
            // Each VISCA reply gets its own header with the same sequence number, so a command
            // produces two datagrams: the acknowledgement, then the completion.
            for (const QByteArray &r : answerVisca(m_state, payload, 0x90))
                replies << header(0x01, 0x11, r.size(), seq) + r;
        }
    } else if (!d.isEmpty() && (uint8_t(d.at(0)) & 0xF0) == 0x80) {
        // Bare VISCA is answered bare; any other datagram gets no reply.
        replies = answerVisca(m_state, d, 0x90);
    }
    for (const QByteArray &r : replies)
        m_socket.writeDatagram(r, from, fromPort);
}

SearchResponder::SearchResponder(QHostAddress address, quint16 port, QList<UdpCamera *> cameras,
                                 FrameLog *log, QObject *parent)
    : QObject(parent), m_address(std::move(address)), m_port(port), m_cameras(std::move(cameras)), m_log(log)
{
}

bool SearchResponder::open(QString *error)
{
    if (!m_socket.bind(m_address, m_port)) {
        *error = QStringLiteral("search %1:%2: %3").arg(m_address.toString()).arg(m_port).arg(m_socket.errorString());
        return false;
    }
    connect(&m_socket, &QUdpSocket::readyRead, this, &SearchResponder::onReadable);
    return true;
}

// Builds one search reply: fields separated by 0xFF bytes between a leading 0x02 and a trailing
// 0x03. The MAC text ends in 0x10 + index as two hex digits, so index 0 gives "10" and index 1
// gives "11".
QByteArray SearchResponder::answerFor(const QString &ip, int index, const QString &name)
{
    const char sep = char(0xFF);
    QByteArray a;
    a.append(char(0x02));
    a.append("MAC:0200000000").append(QByteArray::number(0x10 + index, 16).rightJustified(2, '0')).append(sep);
    a.append("INFO:camsim").append(sep);
    a.append("MODEL:CAMSIM").append(sep);
    a.append("SOFTVERSION:1.0").append(sep);
    a.append("IPADR:").append(ip.toLatin1()).append(sep);
    a.append("MASK:255.0.0.0").append(sep);
    a.append("NAME:").append(name.toLatin1()).append(sep);
    a.append(char(0x03));
    return a;
}

// Logs every datagram but answers only one that contains ENQ:network. The answer is one datagram
// per camera, named CAM1, CAM2 and so on in list order, each with that camera's bound address.
void SearchResponder::onReadable()
{
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram();
        const QString where = QStringLiteral("%1:%2").arg(m_address.toString()).arg(port());
        m_log->write(QStringLiteral("udp-search:%1").arg(where), QStringLiteral("-"), QStringLiteral("search"),
                     d.data());
        if (!d.data().contains("ENQ:network"))
            continue;
        for (int i = 0; i < m_cameras.size(); ++i) {
            const UdpCamera *c = m_cameras.at(i);
            m_socket.writeDatagram(answerFor(c->address().toString(), i, QStringLiteral("CAM%1").arg(i + 1)),
                                   d.senderAddress(), quint16(d.senderPort()));
        }
    }
}
