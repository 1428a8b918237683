#pragma once

#include <QHostAddress>
#include <QUdpSocket>

// A loopback UDP port that is free right now (the panel binds it a moment later).
inline quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), quint16(0));
    return s.localPort();
}
