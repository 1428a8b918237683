// Panel start to first screen, and resident memory once started.
//   bench_ui [runs]
// Each run is a fresh process that goes through the program's start-up order
// (shared state, application, protocol object, main window, show) on its own
// simulated board and reports when the main window first painted. The time is
// taken from just before the process is started, so it includes loading.

#include "boardini.h"
#include "globals.h"
#include "mainwindow.h"
#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// CLOCK_MONOTONIC is shared by all processes on the machine, so a stamp taken in the child can be
// subtracted from one taken in the parent.
qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Reads the VmRSS line, for example "VmRSS:   12345 kB", and returns 12345. Returns -1 when the
// file cannot be read or has no such line.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Records the first paint on any object it filters, then prints that time and the resident memory
// one second later and ends the event loop with 0.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // paintedNs stays 0 until the first paint, so later paints neither restamp nor schedule a
        // second report.
        if (e->type() == QEvent::Paint && paintedNs == 0) {
            paintedNs = monotonicNs();
            // Memory is read once the start-up has settled.
            QTimer::singleShot(1000, [this] {
                std::printf("first_screen_ns=%lld rss_kb=%ld\n", static_cast<long long>(paintedNs), rssKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(o, e);
    }
    qint64 paintedNs = 0;
};

// Runs in the child process, in the program's start-up order. The filter sits on both the window
// and its central widget, so whichever paints first is timed.
int child(int argc, char **argv)
{
    initGlobals();
    QApplication app(argc, argv);
#ifdef HAVE_VOREL_PANEL_PROTOCOL
    gPtzProtocol = new PTZProtocol();
#endif
    FirstPaint probe;
    MainWindow window;
    window.installEventFilter(&probe);
    window.centralWidget()->installEventFilter(&probe);
    window.resize(480, 850);
    window.show();
    return app.exec();
}

// Creates the folders a board needs and writes a board.ini without serial lines.
bool makeBoard(const QString &root)
{
    for (const char *d : {"oem/.config", "var/log", "tmp", "mnt/udisk", "opt/UI"})
        QDir().mkpath(root + "/" + d);
    return writeBoardIni(root, boardWithoutLines(root));
}

// Nearest rank with rounding. With 10 values, p 0.99 gives 0.99 × 9 + 0.5 = 9.41, so index 9; p
// 0.5 gives index 5; p 1.0 always gives the maximum.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char **argv)
{
    // The child process runs with "--child" as its first argument.
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    // At least one run; 10 when no argument is given.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    std::vector<double> ms;
    std::vector<double> rss;
    for (int i = 0; i < runs; ++i) {
        // Each run gets a fresh board, and the folder is removed at the end of the iteration.
        QTemporaryDir root;
        if (!root.isValid() || !makeBoard(root.path())) {
            std::fprintf(stderr, "cannot make a simulated board\n");
            return 1;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VOREL_BOARD_ROOT"), root.path());
        env.insert(QStringLiteral("HOME"), root.path() + "/oem");
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        env.insert(QStringLiteral("PATH"), QStringLiteral(VOREL_BOARDSIM_BIN ":") + env.value("PATH"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(root.path());
        p.setProcessChannelMode(QProcess::SeparateChannels);
        // Stamped before start(), so the time includes process creation and loading.
        const qint64 startNs = monotonicNs();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!p.waitForFinished(30000)) {
            std::fprintf(stderr, "run %d did not finish\n", i);
            p.kill();
            return 1;
        }
        const QByteArray out = p.readAllStandardOutput();
        const int a = out.indexOf("first_screen_ns=");
        const int b = out.indexOf("rss_kb=");
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "run %d reported nothing:\n%s\n", i, p.readAllStandardError().constData());
            return 1;
        }
        // Takes the digits after "first_screen_ns=" (16 characters) up to the next space; the
        // memory figure is everything after "rss_kb=" (7 characters).
        const qint64 painted = out.mid(a + 16, out.indexOf(' ', a) - a - 16).toLongLong();
        ms.push_back(double(painted - startNs) / 1e6);
        rss.push_back(out.mid(b + 7).trimmed().toDouble());
    }
    const double median = percentile(ms, 0.5);
    std::printf("panel start to first screen over %d runs: median %.1f ms, p99 %.1f ms (target <= 500 ms: %s)\n",
                runs, median, percentile(ms, 0.99), median <= 500 ? "met" : "MISSED");
    // The child reports kB, so dividing by 1024 gives MB; p 1.0 is the largest run.
    std::printf("resident memory 1 s after the first screen: median %.1f MB, max %.1f MB\n",
                percentile(rss, 0.5) / 1024.0, percentile(rss, 1.0) / 1024.0);
    return 0;
}
