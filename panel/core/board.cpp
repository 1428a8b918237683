#include "board.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBoard, "vorel.board")

namespace board {

QString rootDir()
{
    const QByteArray env = qgetenv("VOREL_BOARD_ROOT");
    if (env.isEmpty())
        return QStringLiteral("/");
    return QDir::cleanPath(QString::fromLocal8Bit(env));
}

QString path(const QString &boardPath)
{
    QString rel = boardPath;
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString root = rootDir();
    if (rel.isEmpty())
        return root;
    QString joined = root.endsWith(QLatin1Char('/')) ? root + rel : root + QLatin1Char('/') + rel;
    // Keep a trailing slash: several board paths name folders ("/mnt/udisk/").
    if (boardPath.endsWith(QLatin1Char('/')) && !joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    return joined;
}

BoardConfig loadConfig()
{
    BoardConfig c;
    const QString file = path(QStringLiteral("/etc/vorel/board.ini"));
    if (!QFileInfo::exists(file))
        return c;
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("board"));
    auto str = [&s](const char *key, QString &out) {
        const QVariant v = s.value(QLatin1String(key));
        if (v.isValid() && !v.toString().isEmpty())
            out = v.toString();
    };
    auto port = [&s](const char *key, quint16 &out) {
        bool ok = false;
        const uint v = s.value(QLatin1String(key)).toUInt(&ok);
        if (ok && v > 0 && v < 65536)
            out = static_cast<quint16>(v);
    };
    str("rs232", c.rs232);
    str("rs422", c.rs422);
    str("rs485", c.rs485);
    str("mcu", c.mcu);
    str("interface", c.interface);
    str("searchAddress", c.searchAddress);
    port("searchPort", c.searchPort);
    port("udpPort", c.udpPort);
    str("cameraUser", c.cameraUser);
    // A password may legitimately be empty only by removing the key; an empty value keeps the default.
    str("cameraPassword", c.cameraPassword);
    return c;
}

const BoardConfig &config()
{
    static const BoardConfig c = loadConfig();
    return c;
}

namespace {

// Descriptors opened by libraries without close-on-exec (the HTTP listener's
// sockets, for one) would otherwise live on in every board command started
// from here, and a restarted panel could not bind its port again.
void markDescriptorsCloseOnExec()
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return;
    const int own = ::dirfd(dir);
    while (dirent *e = ::readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd <= 2 || fd == own)
            continue;
        const int flags = ::fcntl(int(fd), F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

}  // namespace

CommandResult runCommand(const QString &program, const QStringList &args, int timeoutMs)
{
    CommandResult r;
    markDescriptorsCloseOnExec();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);  // QProcess execs the program directly: no shell sees the arguments
    if (!p.waitForStarted(5000)) {
        qCWarning(lcBoard) << "board command did not start:" << program;
        return r;
    }
    r.started = true;
    if (!p.waitForFinished(timeoutMs)) {
        qCWarning(lcBoard) << "board command timed out:" << program;
        p.kill();
        p.waitForFinished(1000);
    }
    r.output = p.readAll();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

bool startDetached(const QString &program, const QStringList &args)
{
    markDescriptorsCloseOnExec();
    return QProcess::startDetached(program, args);
}

}  // namespace board
