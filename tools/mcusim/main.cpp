// mcusim: the knob microcontroller on a pseudo-terminal. Commands come from
// stdin lines and from datagrams on a loopback UDP control port.
#include "mcusim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUdpSocket>

#include <cstdio>
#include <unistd.h>

namespace {

// Writes the text plus a newline to path.tmp, then moves it over path. Returns false when the
// temporary file cannot be opened or the rename fails.
bool writeText(const QString &path, const QString &text)
{
    // Written whole, then renamed: a reader never sees half a path.
    const QString tmp = path + QStringLiteral(".tmp");
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8() + '\n');
    f.close();
    // The old file must go first, because QFile::rename does not overwrite an existing
    // destination.
    QFile::remove(path);
    return QFile::rename(tmp, path);
}

// Flushes after every line. A process reading stdout through a pipe then sees the pty path and
// control port at once, not only when the buffer fills.
void say(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mcusim"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Knob microcontroller simulator.\nCommands:\n") +
                                mcusim::McuSim::help());
    p.addHelpOption();
    const QCommandLineOption pathFile(QStringLiteral("path-file"), QStringLiteral("write the pty path here"),
                                      QStringLiteral("file"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("JSON line log of every frame"),
                                 QStringLiteral("file"));
    const QCommandLineOption controlPort(QStringLiteral("control-port"),
                                         QStringLiteral("UDP control port on 127.0.0.1 (0: any free)"),
                                         QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("write the control port here"),
                                      QStringLiteral("file"));
    const QCommandLineOption noAck(QStringLiteral("no-ack"), QStringLiteral("do not acknowledge update frames"));
    const QCommandLineOption imageOut(QStringLiteral("image-out"),
                                      QStringLiteral("write the received firmware image here"),
                                      QStringLiteral("file"));
    p.addOptions({pathFile, log, controlPort, portFile, noAck, imageOut});
    // Handles --help itself and exits before the simulator is opened.
    p.process(app);

    mcusim::McuSim sim;
    QString error;
    if (!sim.open(&error)) {
        std::fprintf(stderr, "mcusim: %s\n", qPrintable(error));
        return 1;
    }
    sim.setAutoAck(!p.isSet(noAck));
    if (p.isSet(log) && !sim.setLogFile(p.value(log))) {
        std::fprintf(stderr, "mcusim: cannot write log %s\n", qPrintable(p.value(log)));
        return 1;
    }
    if (p.isSet(imageOut))
        sim.setImageFile(p.value(imageOut));

    QUdpSocket control;
    bool portOk = false;
    // Port 0 lets the system pick any free port. Values above 65535 are rejected before the
    // quint16 cast, which would otherwise wrap them, so 65536 would silently become 0.
    const uint port = p.value(controlPort).toUInt(&portOk);
    if (!portOk || port > 65535 || !control.bind(QHostAddress::LocalHost, quint16(port))) {
        std::fprintf(stderr, "mcusim: cannot bind the control port %s\n", qPrintable(p.value(controlPort)));
        return 1;
    }
    // One datagram may carry several commands separated by newlines. Every non-blank line is
    // executed, and its reply goes back to the sender as a separate datagram. quit and exit are
    // not special here.
    QObject::connect(&control, &QUdpSocket::readyRead, &control, [&] {
        while (control.hasPendingDatagrams()) {
            const QNetworkDatagram d = control.receiveDatagram();
            for (const QByteArray &line : d.data().split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                const QString reply = sim.execute(QString::fromUtf8(line));
                control.writeDatagram(reply.toUtf8() + '\n', d.senderAddress(), quint16(d.senderPort()));
            }
        }
    });

    say(QStringLiteral("mcusim: pty %1").arg(sim.slavePath()));
    say(QStringLiteral("mcusim: control udp 127.0.0.1:%1").arg(control.localPort()));
    // The path and port files are written only after binding, so with --control-port 0 the file
    // holds the port actually chosen.
    if (p.isSet(pathFile) && !writeText(p.value(pathFile), sim.slavePath())) {
        std::fprintf(stderr, "mcusim: cannot write %s\n", qPrintable(p.value(pathFile)));
        return 1;
    }
    if (p.isSet(portFile) && !writeText(p.value(portFile), QString::number(control.localPort()))) {
        std::fprintf(stderr, "mcusim: cannot write %s\n", qPrintable(p.value(portFile)));
        return 1;
    }

    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        // A partial line stays in pending until its newline arrives in a later read. Several
        // complete lines from one read are all executed in order.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // Both end of file and a read error land here. Disabling the notifier stops it firing
        // again and again on a descriptor that stays readable at end of file.
        if (n <= 0) {
            stdinNotifier.setEnabled(false);  // end of input: keep serving the control port
            return;
        }
        pending.append(buf, int(n));
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            // Quitting returns at once, so lines still queued in pending after quit are never
            // executed.
            if (line == QLatin1String("quit") || line == QLatin1String("exit")) {
                app.quit();
                return;
            }
            // A blank line reaches execute as an empty string and prints "ok".
            say(sim.execute(line));
        }
    });
    return app.exec();
}
