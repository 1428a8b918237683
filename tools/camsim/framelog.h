#pragma once
// One JSON line per received frame: time, transport, camera, protocol, bytes in hex.

#include <QByteArray>
#include <QFile>
#include <QString>

class FrameLog
{
public:
    // Empty path: standard output.
    bool open(const QString &path);
    void write(const QString &transport, const QString &camera, const QString &protocol,
               const QByteArray &bytes, bool checksumOk = true);

private:
    QFile m_file;
};
