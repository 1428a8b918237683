#pragma once
// Timing helpers of the wire benchmarks: camsim stamps every frame it receives
// with CLOCK_REALTIME, so the benchmark reads the same clock before it acts and
// follows camsim's JSON frame log for the arrival.

#include "benchstats.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace wiretiming {

inline qint64 nowUs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

inline double ms(qint64 us)
{
    return double(us) / 1000.0;
}

using benchstats::quantile;

// Follows camsim's frame log from wherever it was read up to.
class LogTail
{
public:
    enum class Match { Contains, EndsWith };

    LogTail(const QString &path, Match match) : m_file(path), m_match(match) {}

    // Arrival time of the next frame on transport whose hex matches needle; -1 on
    // timeout. Between polls it sleeps pauseUs and, when asked, runs this thread's
    // pending events (the caller's thread owns the protocol object).
    qint64 waitFor(const QString &transport, const QString &needle, int timeoutMs, unsigned long pauseUs = 50,
                   bool processEvents = false)
    {
        const qint64 end = nowUs() + qint64(timeoutMs) * 1000;
        while (nowUs() < end) {
            if (const qint64 t = poll(transport, needle); t >= 0)
                return t;
            if (processEvents)
                QCoreApplication::processEvents();
            QThread::usleep(pauseUs);
        }
        return -1;
    }

    // Every matching frame logged so far (arrival times), without waiting.
    std::vector<qint64> drain(const QString &transport, const QString &needle)
    {
        std::vector<qint64> out;
        for (qint64 t = poll(transport, needle); t >= 0; t = poll(transport, needle))
            out.push_back(t);
        return out;
    }

private:
    qint64 poll(const QString &transport, const QString &needle)
    {
        if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly))
            return -1;
        m_pending += m_file.readAll();
        int nl;
        while ((nl = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject o = QJsonDocument::fromJson(m_pending.left(nl)).object();
            m_pending.remove(0, nl + 1);
            const QString hex = o.value(QStringLiteral("hex")).toString();
            if (o.value(QStringLiteral("transport")).toString() == transport &&
                (m_match == Match::Contains ? hex.contains(needle) : hex.endsWith(needle)))
                return o.value(QStringLiteral("time_us")).toString().toLongLong();
        }
        return -1;
    }

    QFile m_file;
    Match m_match;
    QByteArray m_pending;
};

// One summary line: name padded to nameWidth, then count, median, p99, max, lost and note.
inline void report(const char *name, std::vector<qint64> v, int lost, int nameWidth, const char *note = "")
{
    if (v.empty()) {
        std::printf("%-*s no frames arrived\n", nameWidth, name);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-*s n=%zu  median %7.3f ms  p99 %7.3f ms  max %7.3f ms  lost %d%s\n", nameWidth, name, v.size(),
                ms(quantile(v, 0.5)), ms(quantile(v, 0.99)), ms(v.back()), lost, note);
}

}  // namespace wiretiming
