#pragma once
// The board layer: the only place that knows where board paths live and how
// board commands are started, so the same binary runs on the board and on a
// simulated board under VOREL_BOARD_ROOT.

#include <QString>
#include <QStringList>

namespace board {

// Root of the board's file tree: $VOREL_BOARD_ROOT, or "/" when unset.
QString rootDir();

// Maps a board path to the host. Absolute paths ("/oem/...") and paths that the
// panel uses relative to its working directory ("tmp/...", "oem/...") both
// resolve under rootDir(). This is the one function that builds board paths.
QString path(const QString &boardPath);

struct BoardConfig {
    QString rs232 = QStringLiteral("/dev/ttyUSB0");
    QString rs422 = QStringLiteral("/dev/ttyS0");
    QString rs485 = QStringLiteral("/dev/ttyS3");
    QString mcu = QStringLiteral("/dev/ttyS4");
    QString interface = QStringLiteral("eth0");
    QString searchAddress = QStringLiteral("255.255.255.255");
    quint16 searchPort = 52380;
    quint16 udpPort = 52388;
    QString cameraUser = QStringLiteral("admin");
    QString cameraPassword = QStringLiteral("nbvxq");
};

// Reads <root>/etc/vorel/board.ini, group [board]; missing file or keys keep the defaults.
BoardConfig loadConfig();
// Loaded once on first use; the file is not re-read during a run.
const BoardConfig &config();

struct CommandResult {
    bool started = false;
    int exitCode = -1;
    QByteArray output;  // standard output and error, merged
};

// Runs a board command (reboot, ifconfig, route, udhcpc, killall, umount, sync, ...)
// as a program with an argument list found on PATH, never through a shell, and
// waits for it at most timeoutMs. Blocks the calling thread.
CommandResult runCommand(const QString &program, const QStringList &args, int timeoutMs = 30000);

// Starts a board command and does not wait for it (e.g. the DHCP client, the web service).
bool startDetached(const QString &program, const QStringList &args);

}  // namespace board
