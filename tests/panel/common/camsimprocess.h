/*
 * Runs camsim as a child process and turns its start-up banner into ports and device paths. start
 * launches it with "--log" plus the given arguments, blocks until a "ready" line reaches stdout,
 * then parses every udp, pty and search line read by then into the fields below. Reading frames
 * back never talks to the process: records re-reads the whole JSON-lines log on each call, frames
 * maps each record to a WireFrame, and count and payloads build on frames. A count taken before an
 * action can therefore serve as the `from` index for payloads afterwards. The destructor stops the
 * child if it is still running.
 */
#pragma once
// The camera simulator (camsim) as a child process: started with a JSON frame
// log, its loopback UDP port and pseudo-terminals read from its "ready" banner,
// and the frames it received read back from the log.

#include "freeudpport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

// One logged frame: us is the "time_us" string parsed as a number (0 when it does not parse), and
// hex is the received bytes as hex text.
struct WireFrame {
    qint64 us = 0;
    QString transport;
    QString hex;
};

class CamSimProcess
{
public:
    // The child gets two seconds to exit after terminate; kill is only used when it does not exit
    // in that time.
    ~CamSimProcess()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(2000))
                m_proc.kill();
        }
    }

    // The program is <VOREL_BUILD_DIR>/tools/camsim/camsim unless bin names another.
    bool start(const QString &logPath, const QStringList &args, QString *error, QString bin = QString())
    {
        if (bin.isEmpty())
            bin = qEnvironmentVariable("VOREL_BUILD_DIR") + QStringLiteral("/tools/camsim/camsim");
        m_log = logPath;
        m_proc.setProgram(bin);
        m_proc.setArguments(QStringList{QStringLiteral("--log"), logPath} + args);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
        // Returns false with the program path in error when the process cannot be started within
        // five seconds.
        if (!m_proc.waitForStarted(5000)) {
            *error = QStringLiteral("camsim did not start: ") + bin;
            return false;
        }
        QByteArray out;
        // Stdout is gathered chunk by chunk until it holds "ready\n". Each wait has its own
        // five-second limit, and on a timeout error carries whatever camsim wrote to stderr.
        // Banner lines that arrive in the same chunk after "ready" are still parsed.
        while (!out.contains("ready\n")) {
            if (!m_proc.waitForReadyRead(5000)) {
                *error = QStringLiteral("camsim not ready: ") + QString::fromUtf8(m_proc.readAllStandardError());
                return false;
            }
            out += m_proc.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() >= 2 && w[0] == "udp") {
                const int colon = w[1].lastIndexOf(':');
                const quint16 port = quint16(w[1].mid(colon + 1).toUInt());
                m_udpPorts.insert(QString::fromUtf8(w[1].left(colon)), port);
                if (!m_udpPort)
                    m_udpPort = port;
            } else if (w.size() >= 3 && w[0] == "pty")
                m_ptys.insert(QString::fromUtf8(w[1]), QString::fromUtf8(w[2]));
            else if (w.size() >= 2 && w[0] == "search")
                m_searchPort = quint16(w[1].mid(w[1].lastIndexOf(':') + 1).toUInt());
        }
        return true;
    }

    // The port of the first --udp address, or of the one named.
    quint16 udpPort() const { return m_udpPort; }
    quint16 udpPort(const QString &address) const { return m_udpPorts.value(address); }
    quint16 searchPort() const { return m_searchPort; }
    QString pty(const QString &name) const { return m_ptys.value(name); }

    // The log lines as camsim wrote them.
    QList<QJsonObject> records() const
    {
        QList<QJsonObject> out;
        QFile f(m_log);
        // A log that cannot be opened, for example before camsim has written it, reads as no
        // records.
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // Blank lines and lines that are not JSON objects give an empty object and are
            // skipped.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.isEmpty())
                out << o;
        }
        return out;
    }
    QList<WireFrame> frames() const
    {
        QList<WireFrame> out;
        for (const QJsonObject &o : records())
            out.append({o.value(QStringLiteral("time_us")).toString().toLongLong(),
                        o.value(QStringLiteral("transport")).toString(), o.value(QStringLiteral("hex")).toString()});
        return out;
    }
    // Parses the whole log again, so the figure reflects what camsim has logged at the time of the
    // call.
    int count() const { return frames().size(); }

    // Frames from index `from` on; VISCA-over-IP headers (01 00 ...) removed.
    QStringList payloads(int from) const
    {
        QStringList out;
        const QList<WireFrame> all = frames();
        for (int i = from; i < all.size(); ++i) {
            QString h = all[i].hex;
            // A frame that starts with "0100" and is longer than 16 hex characters loses its first
            // 8 bytes, so "0100000600000001" followed by "8101..." becomes "8101...". Frames that
            // are shorter are kept whole.
            if (h.startsWith(QLatin1String("0100")) && h.size() > 16)
                h = h.mid(16);
            out << h;
        }
        return out;
    }

private:
    QProcess m_proc;
    QString m_log;
    quint16 m_udpPort = 0;
    // Ports by address, filled from every udp banner line.
    QMap<QString, quint16> m_udpPorts;
    quint16 m_searchPort = 0;
    // Device paths by the name given in each pty banner line.
    QMap<QString, QString> m_ptys;
};
