/*
 * Writes one compact JSON object per received frame, to a file opened in append mode or to
 * standard output when the path is empty. open() comes before write().
 */
#include "framelog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <ctime>

bool FrameLog::open(const QString &path)
{
    if (path.isEmpty())
        return m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Append);
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append);
}

void FrameLog::write(const QString &transport, const QString &camera, const QString &protocol,
                     const QByteArray &bytes, bool checksumOk)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Counts microseconds since the epoch; the exact count also goes out as a decimal string
    // beside the fractional seconds, which a double may round.
    const qint64 us = qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    QJsonObject o;
    o.insert(QStringLiteral("time"), double(us) / 1e6);
    o.insert(QStringLiteral("time_us"), QString::number(us));
    o.insert(QStringLiteral("transport"), transport);
    o.insert(QStringLiteral("camera"), camera);
    o.insert(QStringLiteral("protocol"), protocol);
    o.insert(QStringLiteral("hex"), QString::fromLatin1(bytes.toHex()));
    // checksum_ok appears only when a checksum fails, so good frames keep the shorter line.
    if (!checksumOk)
        o.insert(QStringLiteral("checksum_ok"), false);
    m_file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    // Flushing after every line lets a reader follow the log as frames arrive.
    m_file.flush();
}
