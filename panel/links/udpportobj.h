#pragma once
// The panel's UDP endpoint for camera traffic. Lives on its own thread;
// reached only by queued calls.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QUdpSocket;

class UdpPortObj : public QObject
{
    Q_OBJECT
public:
    explicit UdpPortObj(int port, QObject *parent = nullptr);
    ~UdpPortObj() override;

    // Port actually bound (useful when constructed with 0), 0 before the bind.
    quint16 boundPort() const { return m_boundPort.load(); }

signals:
    void signal_udpCameraFind(QString deviceIP, quint16 port);
    void signal_udpSocketRev(QByteArray dataPack, quint16 port);
    void signal_udpConnectSearchingState(QString port, QString clientIpA);
    void signal_udpConnectQueriesState(bool state, int step, uchar resp, uchar Gain);
    void signal_udpQuiryStateRev(QByteArray ba);
    // Emitted once the socket is bound (or failed to): lets waiters know the link is up.
    void signal_udpReady(bool bound);

public slots:
    void slot_udpSocketConnectInit();
    void slot_udpSocketSend(QString ipAddr, quint16 port, uchar *data, int length);
    void slot_sendDatagram(QString ipAddr, quint16 port, QByteArray data);
    void slot_udpRev();

private:
    std::unique_ptr<QUdpSocket> m_socket;
    int m_port;
    std::atomic<quint16> m_boundPort{0};
    QByteArray m_rxBuffer;
    QByteArray m_parked;  // received while a serial or Pelco protocol was selected
    quint16 m_lastSenderPort = 0;
};
