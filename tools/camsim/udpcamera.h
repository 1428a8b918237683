/*
 * Declares two UDP endpoints: UdpCamera binds a socket at a given address and port, answers
 * datagrams from its CamState and logs frames to a FrameLog. SearchResponder answers search
 * enquiries on its own socket for a list of such cameras.
 */
#pragma once
// VISCA over IP cameras on UDP and the responder to the camera search.

#include "camstate.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

class FrameLog;

class UdpCamera : public QObject
{
    Q_OBJECT
public:
    UdpCamera(QHostAddress address, quint16 port, CamState state, FrameLog *log, QObject *parent = nullptr);
    bool open(QString *error);
    QHostAddress address() const { return m_address; }
    // Reads the socket's local port, not the stored m_port. That gives the port actually bound,
    // which is 0 before binding.
    quint16 port() const { return m_socket.localPort(); }
    QString name() const;

private:
    void onReadable();
    void handle(const QByteArray &d, const QHostAddress &from, quint16 fromPort);

    QHostAddress m_address;
    quint16 m_port;
    CamState m_state;
    FrameLog *m_log;
    QUdpSocket m_socket;
};

class SearchResponder : public QObject
{
    Q_OBJECT
public:
    SearchResponder(QHostAddress address, quint16 port, QList<UdpCamera *> cameras, FrameLog *log,
                    QObject *parent = nullptr);
    bool open(QString *error);
    quint16 port() const { return m_socket.localPort(); }

    // The answer one camera gives to the search enquiry.
    static QByteArray answerFor(const QString &ip, int index, const QString &name);

private:
    void onReadable();

    QHostAddress m_address;
    quint16 m_port;
    QList<UdpCamera *> m_cameras;
    FrameLog *m_log;
    QUdpSocket m_socket;
};
