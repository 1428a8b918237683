/*
 * Simulates the microcontroller on a pseudo-terminal. open() creates the master end, whose read
 * notifications feed an RxAssembler; each frame cut out is recorded, folded into the firmware
 * image, signalled and, for valid update frames, acknowledged. Commands given to execute() build
 * knob, key, version or raw frames and push them through send(), which writes them to the master
 * and logs them. A timer spreads a spin over single-detent knob frames. The optional log file gets
 * one JSON line per frame in each direction.
 */
#include "mcusim.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace mcusim {

McuSim::McuSim(QObject *parent) : QObject(parent)
{
    // Registering RxFrame lets frameReceived be delivered through queued connections.
    qRegisterMetaType<mcusim::RxFrame>();
    m_spinTimer = new QTimer(this);
    // Each tick sends one single-detent frame until m_spinLeft is used up, and the next tick stops
    // the timer. For example, "spin 1 -3" sends three down frames and the fourth tick stops it.
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        if (m_spinLeft <= 0) {
            m_spinTimer->stop();
            return;
        }
        --m_spinLeft;
        send(knobFrame(m_spinKnob, m_spinUp, 1), QStringLiteral("knob"));
    });
}

McuSim::~McuSim()
{
    // The notifier is deleted before the master it watches is closed.
    delete m_notifier;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool McuSim::open(QString *error)
{
    // Non-blocking mode makes onReadable's read loop end with -1 once drained. When the terminal
    // buffer is full, send sees EAGAIN instead of blocking.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        if (error)
            *error = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    // If the slave cannot be opened, open still returns true and the line keeps its default
    // settings.
    m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    if (m_slave >= 0) {
        // Raw line until the panel applies its own settings: no echo back to us.
        termios t{};
        if (::tcgetattr(m_slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::cfsetspeed(&t, B115200);
            ::tcsetattr(m_slave, TCSANOW, &t);
        }
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &McuSim::onReadable);
    return true;
}

bool McuSim::setLogFile(const QString &path)
{
    auto f = std::make_unique<QFile>(path);
    // Appending keeps earlier runs' lines. On failure the previous log, if any, stays in use.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    m_log = std::move(f);
    return true;
}

void McuSim::record(const char *dir, const QByteArray &bytes, const QString &kind)
{
    if (!m_log)
        return;
    // Bytes appear as lowercase hex, so the bytes 5A 0A are logged as "5a0a". The time is UTC with
    // milliseconds.
    const QString line = QStringLiteral("{\"time\":\"%1\",\"dir\":\"%2\",\"kind\":\"%3\",\"bytes\":\"%4\"}\n")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), QLatin1String(dir),
                                  kind, QString::fromLatin1(bytes.toHex()));
    m_log->write(line.toUtf8());
    // Flushing each line keeps the log complete even if the process is killed.
    m_log->flush();
}

void McuSim::send(const QByteArray &bytes, const QString &kind)
{
    // Before open() succeeds, nothing is written or recorded.
    if (m_master < 0)
        return;
    const char *p = bytes.constData();
    int left = bytes.size();
    // EINTR retries at once, and EAGAIN waits 1 ms and retries. Any other error abandons the rest
    // of the bytes.
    while (left > 0) {
        const ssize_t n = ::write(m_master, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                ::usleep(1000);
                continue;
            }
            break;
        }
        p += n;
        left -= int(n);
    }
    record("tx", bytes, kind);
}

void McuSim::onReadable()
{
    char buf[4096];
    for (;;) {
        // Reads until the non-blocking master has nothing left. A frame split across reads stays
        // buffered in m_rx.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        m_rx.append(QByteArray(buf, int(n)));
    }
    // Takes every complete frame now available, including one-byte "bad" frames.
    while (auto f = m_rx.next())
        handle(*f);
}

void McuSim::handle(const RxFrame &f)
{
    // Bad frames are kept too, so the status count includes them.
    m_received.append(f);
    record("rx", f.bytes, f.kind);
    if (f.kind == QLatin1String("update-start"))
        m_image.clear();
    else if (f.kind == QLatin1String("update-data"))
        m_image.append(f.bytes.mid(4, f.bytes.size() - 6));
    else if (f.kind == QLatin1String("update-end") && !m_imagePath.isEmpty()) {
        QFile out(m_imagePath);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(m_image);
    }
    emit frameReceived(f);
    // Only valid frames of the three update kinds are acknowledged. The acknowledgement follows
    // the signal, so listeners see the frame before the reply goes out.
    if (f.valid && m_autoAck && f.kind.startsWith(QLatin1String("update-")))
        send(ackFrame(0x01), QStringLiteral("ack"));
}

QString McuSim::spin(int knob, int detents, int intervalMs)
{
    m_spinKnob = knob;
    // The sign picks the direction and the magnitude the count. execute rejects zero before
    // calling this.
    m_spinUp = detents > 0;
    m_spinLeft = std::abs(detents);
    // The interval is clamped to at least 1 ms. A second spin overwrites the fields and restarts
    // the timer, replacing any spin in progress.
    m_spinTimer->start(std::max(1, intervalMs));
    return QStringLiteral("ok spin %1 detents on knob %2").arg(detents).arg(knob);
}

QString McuSim::help()
{
    return QStringLiteral(
        "up1 [n] | down1 [n] | up2 [n] | down2 [n]   turn a knob by n detents (1..15, default 1)\n"
        "push1 | push2 | key CODE                     press knob 1, knob 2, or send a key code\n"
        "spin KNOB DETENTS [MS]                       single detents every MS ms (default 20); negative = down\n"
        "version V                                    send the firmware version (1.5, 0x15)\n"
        "ack on|off                                   acknowledge update frames, or stay silent\n"
        "raw HEX                                      send raw bytes (noise, broken frames)\n"
        "status                                       frames received, image size, ack mode\n"
        "help");
}

QString McuSim::execute(const QString &line)
{
    // simplified() collapses runs of whitespace. Only the command word is lower-cased, so "ack ON"
    // is rejected.
    const QStringList w = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QStringLiteral("ok");
    const QString cmd = w[0].toLower();
    // Returns def when the argument is absent. Sets ok to false when it is present but not a
    // decimal integer, so "up1 x" fails while "up1" means 1.
    auto intArg = [&](int i, int def, bool *ok) {
        *ok = true;
        return i < w.size() ? w[i].toInt(ok) : def;
    };
    bool ok = true;
    static const struct {
        const char *name;
        int knob;
        bool up;
    } turns[] = {{"up1", 1, true}, {"down1", 1, false}, {"up2", 2, true}, {"down2", 2, false}};
    for (const auto &t : turns) {
        if (cmd == QLatin1String(t.name)) {
            const int n = intArg(1, 1, &ok);
            // Zero is accepted and sends a frame with no detents. The upper bound of 15 matches
            // the four bits knobFrame gives the count.
            if (!ok || n < 0 || n > 15)
                return QStringLiteral("error: detents must be 0..15");
            send(knobFrame(t.knob, t.up, n), QStringLiteral("knob"));
            return QStringLiteral("ok %1 %2").arg(cmd).arg(n);
        }
    }
    if (cmd == QLatin1String("push1") || cmd == QLatin1String("push2")) {
        send(keyFrame(cmd == QLatin1String("push1") ? 1 : 2), QStringLiteral("key"));
        return QStringLiteral("ok ") + cmd;
    }
    if (cmd == QLatin1String("key")) {
        const int code = intArg(1, -1, &ok);
        if (!ok || code < 0 || code > 255)
            return QStringLiteral("error: key CODE (0..255)");
        send(keyFrame(uint8_t(code)), QStringLiteral("key"));
        return QStringLiteral("ok key %1").arg(code);
    }
    if (cmd == QLatin1String("spin")) {
        const int knob = intArg(1, 0, &ok);
        bool ok2 = true, ok3 = true;
        const int detents = intArg(2, 0, &ok2);
        const int ms = intArg(3, 20, &ok3);
        // The knob must be 1 or 2 and detents nonzero. Any integer interval passes here, and spin
        // clamps it.
        if (!ok || !ok2 || !ok3 || (knob != 1 && knob != 2) || detents == 0)
            return QStringLiteral("error: spin KNOB(1|2) DETENTS [MS]");
        return spin(knob, detents, ms);
    }
    if (cmd == QLatin1String("version")) {
        const auto v = w.size() > 1 ? parseVersion(w[1]) : std::nullopt;
        if (!v)
            return QStringLiteral("error: version V (e.g. 1.5 or 0x15)");
        send(versionFrame(*v), QStringLiteral("version"));
        // Reports the two nibbles, so "0x15" gives "1.5" and "21" gives "2.1".
        return QStringLiteral("ok version %1.%2").arg(*v >> 4).arg(*v & 0x0F);
    }
    if (cmd == QLatin1String("ack")) {
        if (w.size() < 2 || (w[1] != QLatin1String("on") && w[1] != QLatin1String("off")))
            return QStringLiteral("error: ack on|off");
        m_autoAck = w[1] == QLatin1String("on");
        return QStringLiteral("ok ack ") + w[1];
    }
    if (cmd == QLatin1String("raw")) {
        // Arguments are joined first, so "5a 00 08" and "5a0008" send the same bytes.
        const QByteArray hex = w.mid(1).join(QString()).toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // fromHex skips characters that are not hex digits. Requiring exactly two digits per byte
        // rejects those, and odd lengths such as "5a0".
        if (bytes.isEmpty() || bytes.size() * 2 != hex.size())
            return QStringLiteral("error: raw HEX");
        send(bytes, QStringLiteral("raw"));
        return QStringLiteral("ok raw %1 bytes").arg(bytes.size());
    }
    if (cmd == QLatin1String("status")) {
        return QStringLiteral("ok pty %1 received %2 frames, image %3 bytes, ack %4")
            .arg(m_slavePath)
            .arg(m_received.size())
            .arg(m_image.size())
            .arg(m_autoAck ? QStringLiteral("on") : QStringLiteral("off"));
    }
    if (cmd == QLatin1String("help"))
        return QStringLiteral("ok\n") + help();
    return QStringLiteral("error: unknown command '%1' (try help)").arg(cmd);
}

}  // namespace mcusim
