#include "udpportobj.h"

#include "globals.h"
#include "replyfilter.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {
constexpr int kReceiveBuffer = 1048576;
}

UdpPortObj::UdpPortObj(int port, QObject *parent) : QObject(parent), m_port(port) {}

UdpPortObj::~UdpPortObj() = default;

void UdpPortObj::slot_udpSocketConnectInit()
{
    m_socket = std::make_unique<QUdpSocket>();
    m_socket->setReadBufferSize(kReceiveBuffer);
    if (!m_socket->bind(QHostAddress::AnyIPv4, quint16(m_port))) {
        // The socket still sends; replies and search answers are never seen.
        emit signal_udpReady(false);
        return;
    }
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBuffer);
    m_boundPort = m_socket->localPort();
    connect(m_socket.get(), &QUdpSocket::readyRead, this, &UdpPortObj::slot_udpRev);
    emit signal_udpReady(true);
}

void UdpPortObj::slot_udpSocketSend(QString ipAddr, quint16 port, uchar *data, int length)
{
    slot_sendDatagram(ipAddr, port, QByteArray(reinterpret_cast<const char *>(data), length));
}

void UdpPortObj::slot_sendDatagram(QString ipAddr, quint16 port, QByteArray data)
{
    if (!m_socket)
        return;
    // A slot that was never given an address still reads 0.0.0.0: that is no
    // camera, so nothing is sent (the kernel would otherwise deliver it to this host).
    const QHostAddress to(ipAddr);
    if (to.isNull() || to == QHostAddress::AnyIPv4 || port == 0)
        return;
    m_socket->writeDatagram(data, to, port);
}

void UdpPortObj::slot_udpRev()
{
    if (!m_socket)
        return;
    // Under a serial or Pelco protocol the datagrams wait (as in the socket
    // buffer, up to its size) and are handled with the first read event after an
    // IP protocol is selected again. They are taken out of the socket all the
    // same: a socket whose readyRead goes unanswered is never signalled again.
    const bool parkOnly = gCurrentProtocol.load() < PROTOCOL_VISCA_IP;
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (parkOnly) {
            if (m_parked.size() + d.data().size() <= kReceiveBuffer)
                m_parked += d.data();
        } else {
            m_rxBuffer += m_parked;
            m_parked.clear();
            m_rxBuffer += d.data();
        }
        m_lastSenderPort = quint16(d.senderPort());
    }
    if (parkOnly)
        return;
    m_rxBuffer += m_parked;
    m_parked.clear();
    const int status = gCurrenConnectStatus.load();
    if (status == CONNECT_SEARCHING) {
        QString port = QString::number(m_lastSenderPort);
        // Cameras answer the search from the search port; commands go to the next one.
        if (port == QLatin1String("52380"))
            port = QStringLiteral("52381");
        for (const QString &ip : searchAnswerAddresses(m_rxBuffer))
            emit signal_udpConnectSearchingState(port, ip);
        m_rxBuffer.clear();
    } else if (status == CONNECT_CONNECTING || status == CONNECT_CONNECTED) {
        if (m_rxBuffer.size() < 4)
            return;
        if (const auto reply = udpInquiryReply(m_rxBuffer))
            emit signal_udpQuiryStateRev(*reply);
        m_rxBuffer.clear();
    } else {
        m_rxBuffer.clear();
    }
}
