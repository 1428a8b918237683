/*
 * Runs one serial line on a pseudo-terminal. open() creates the master/slave pair and watches the
 * master, onReadable() drains the master into the SerialFramer, and handle() logs each frame and
 * routes VISCA frames to the cameras on the line whose address matches. Only VISCA frames are
 * answered, through answerVisca on each target's own CamState; Pelco and other frames are only
 * logged. A 50 ms quiet timer turns a trailing partial frame into raw bytes once the line goes
 * idle.
 */
#include "ptyline.h"

#include "framelog.h"

#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

// protocol indexes the names array, so the array must follow the order of SerialCamera::Protocol;
// pelco-p at address 3 gives "pelco-p:3".
QString SerialCamera::name() const
{
    static const char *names[] = {"visca", "pelco-d", "pelco-p"};
    return QStringLiteral("%1:%2").arg(QLatin1String(names[protocol])).arg(address);
}

// Skips empty items, so "visca:1,,pelco-d:2," is accepted and an empty list returns true with
// nothing added. Cameras are appended to out, which is not cleared, so a bad item returns false
// after the earlier items are already in out. VISCA addresses run 1..7, the other protocols
// 1..256.
bool parseSerialCameras(const QString &list, QList<SerialCamera> *out)
{
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        if (parts.size() != 2)
            return false;
        SerialCamera c;
        if (parts[0] == QLatin1String("visca"))
            c.protocol = SerialCamera::Visca;
        else if (parts[0] == QLatin1String("pelco-d"))
            c.protocol = SerialCamera::PelcoD;
        else if (parts[0] == QLatin1String("pelco-p"))
            c.protocol = SerialCamera::PelcoP;
        else
            return false;
        bool ok = false;
        c.address = parts[1].toInt(&ok);
        const int maxAddr = c.protocol == SerialCamera::Visca ? 7 : 256;
        if (!ok || c.address < 1 || c.address > maxAddr)
            return false;
        out->append(c);
    }
    return true;
}

PtyLine::PtyLine(QString name, QList<SerialCamera> cameras, FrameLog *log, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_cameras(std::move(cameras)), m_log(log)
{
    // A frame cut short is logged as raw bytes once the line has been quiet a while.
    m_quiet.setSingleShot(true);
    // Single shot, and onReadable restarts it while bytes wait, so it fires 50 ms after the last
    // read that left a partial frame.
    m_quiet.setInterval(50);
    connect(&m_quiet, &QTimer::timeout, this, [this]() {
        for (const SerialFrame &f : m_framer.flush())
            handle(f);
    });
}

// Deletes the notifier before the descriptor it watches is closed.
PtyLine::~PtyLine()
{
    delete m_notifier;
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyLine::open(QString *error)
{
    // The master is non-blocking so onReadable can read until EAGAIN without stalling the event
    // loop. A failure partway leaves any descriptor already opened for the destructor to close.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = QStringLiteral("pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        *error = QStringLiteral("ptsname: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveKeep < 0) {
        *error = QStringLiteral("%1: %2").arg(m_slavePath, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Raw line: no echo, no newline translation, every byte as it comes.
    termios t{};
    tcgetattr(m_slaveKeep, &t);
    cfmakeraw(&t);
    tcsetattr(m_slaveKeep, TCSANOW, &t);
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyLine::onReadable);
    return true;
}

void PtyLine::onReadable()
{
    // Reads until the master has nothing left; end of file, or any error other than EINTR, also
    // stops the loop.
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            for (const SerialFrame &f : m_framer.feed(QByteArray(buf, int(n))))
                handle(f);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: drained
    }
    // Only a frame still waiting for bytes arms the quiet timer.
    if (m_framer.pending())
        m_quiet.start();
}

// Loops until every byte is out, picking up after short writes and retrying after EINTR.
void PtyLine::writeReply(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;  // the panel is not reading; a real camera would not wait either
        }
        p += n;
        left -= n;
    }
}

void PtyLine::handle(const SerialFrame &f)
{
    const QString transport = QStringLiteral("pty:%1").arg(m_name);
    static const char *protoNames[] = {"visca", "pelco-d", "pelco-p", "aux", "raw"};
    const QString proto = QLatin1String(protoNames[f.kind]);
    // want stays -1 for auxiliary and raw frames, so they match no camera and are logged with
    // camera "-".
    int want = -1;
    SerialCamera::Protocol wantProto = SerialCamera::Visca;
    const auto *u = reinterpret_cast<const uint8_t *>(f.bytes.constData());
    if (f.kind == SerialFrame::Visca) {
        // VISCA takes the low nibble of the first byte: 0x81 is camera 1, and 0x88 reaches every
        // VISCA camera on the line.
        want = u[0] & 0x0F;  // 8 is the broadcast address
    } else if (f.kind == SerialFrame::PelcoD) {
        want = u[1];
        wantProto = SerialCamera::PelcoD;
    } else if (f.kind == SerialFrame::PelcoP) {
        want = u[1] + 1;  // Pelco-P puts the address minus one on the wire
        wantProto = SerialCamera::PelcoP;
    }
    QStringList names;
    QList<SerialCamera *> targets;
    for (SerialCamera &c : m_cameras) {
        if (f.kind > SerialFrame::PelcoP || c.protocol != wantProto)
            continue;
        if (c.address == want || (f.kind == SerialFrame::Visca && want == 8)) {
            names << c.name();
            targets << &c;
        }
    }
    m_log->write(transport, names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1Char(',')), proto,
                 f.bytes, f.checksumOk);
    if (f.kind != SerialFrame::Visca)
        return;
    for (SerialCamera *c : targets) {
        // The reply address puts the camera address plus 8 in the high nibble: address 1 gives
        // 0x90 and address 3 gives 0xB0. Each VISCA camera answers a broadcast frame in turn.
        const uint8_t replyAddr = uint8_t((c->address + 8) << 4);
        for (const QByteArray &r : answerVisca(c->state, f.bytes, replyAddr))
            writeReply(r);
    }
}
