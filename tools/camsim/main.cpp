// camsim: plays cameras for the panel on pseudo-terminals (serial VISCA,
// Pelco-D, Pelco-P) and on loopback UDP (VISCA over IP, with or without the
// 8-byte header), answers the camera search, and logs every received frame
// as one JSON line.

#include "framelog.h"
#include "ptyline.h"
#include "udpcamera.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>

namespace {

// Splits text at the last colon into an address and a port. Port 0 is accepted, and bind then
// picks a free port. A missing host part, a non-numeric port, a port over 65535 or any address
// that is not IPv4 loopback fails with error set and port left unchanged.
bool parseEndpoint(const QString &text, QHostAddress *addr, quint16 *port, QString *error)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint p = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (colon <= 0 || !ok || p > 65535 || !addr->setAddress(text.left(colon))) {
        *error = QStringLiteral("bad address:port '%1'").arg(text);
        return false;
    }
    // The simulator only ever talks on the loopback network.
    if (!addr->isLoopback() || addr->protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("'%1' is not an IPv4 loopback address").arg(text);
        return false;
    }
    *port = quint16(p);
    return true;
}

// Turns SIGTERM and SIGINT into an ordinary event-loop exit, so app.exec() returns and the objects
// owned by app are destroyed with it.
void onTerminate(int)
{
    QCoreApplication::quit();
}

}  // namespace

// Exit code 2 marks a bad argument and 1 a line or socket that could not be opened. Both happen
// before "ready" is printed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("camsim"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Camera simulator for the panel (serial VISCA, Pelco, VISCA over IP)."));
    p.addHelpOption();
    const QCommandLineOption lineOpt(QStringLiteral("line"),
        QStringLiteral("Serial line on a new pseudo-terminal: NAME=CAMERAS, cameras as visca:ADDR, pelco-d:ADDR, "
                       "pelco-p:ADDR separated by commas. Repeatable. Default: rs232, rs422 and rs485, each with "
                       "visca:1,pelco-d:1,pelco-p:1."),
        QStringLiteral("name=cameras"));
    const QCommandLineOption udpOpt(QStringLiteral("udp"),
        QStringLiteral("VISCA-over-IP camera on IP:PORT (loopback; port 0 picks a free one). Repeatable. "
                       "Default 127.0.0.1:52381."),
        QStringLiteral("ip:port"));
    const QCommandLineOption searchOpt(QStringLiteral("search"),
        QStringLiteral("Where the search enquiry is answered (default 127.0.0.1:52380; port 0 picks a free one)."),
        QStringLiteral("ip:port"));
    const QCommandLineOption noSearchOpt(QStringLiteral("no-search"), QStringLiteral("Do not answer the search."));
    const QCommandLineOption noUdpOpt(QStringLiteral("no-udp"), QStringLiteral("No UDP cameras."));
    const QCommandLineOption noLinesOpt(QStringLiteral("no-lines"), QStringLiteral("No serial lines."));
    const QCommandLineOption stateOpt(QStringLiteral("state"),
        QStringLiteral("Initial state of every camera: rgain, bgain, shutter, iris, gain, zoom, focus (numbers), "
                       "aemode, wbmode (numbers), focusmode=auto|manual, blc=on|off. Repeatable."),
        QStringLiteral("key=value"));
    const QCommandLineOption logOpt(QStringLiteral("log"),
        QStringLiteral("Frame log file (JSON lines); default standard output."), QStringLiteral("file"));
    p.addOptions({lineOpt, udpOpt, searchOpt, noSearchOpt, noUdpOpt, noLinesOpt, stateOpt, logOpt});
    p.process(app);

    // Applies every --state pair in order to one template, so a later pair for the same key
    // overrides an earlier one; each camera below starts from its own copy.
    CamState initial;
    for (const QString &kv : p.values(stateOpt)) {
        if (!initial.set(kv)) {
            err << "camsim: bad --state " << kv << "\n";
            return 2;
        }
    }

    // An empty --log value, like no --log at all, sends the log to standard output, where it mixes
    // with the announcement lines below.
    FrameLog log;
    if (!log.open(p.value(logOpt))) {
        err << "camsim: cannot open log " << p.value(logOpt) << "\n";
        return 2;
    }

    QString error;
    QList<PtyLine *> lines;
    if (!p.isSet(noLinesOpt)) {
        QStringList lineArgs = p.values(lineOpt);
        // Without --line, three lines named rs232, rs422 and rs485 are made, each with one VISCA,
        // one Pelco-D and one Pelco-P camera at address 1.
        if (lineArgs.isEmpty()) {
            for (const char *n : {"rs232", "rs422", "rs485"})
                lineArgs << QStringLiteral("%1=visca:1,pelco-d:1,pelco-p:1").arg(QLatin1String(n));
        }
        for (const QString &line : lineArgs) {
            const int eq = line.indexOf(QLatin1Char('='));
            QList<SerialCamera> cams;
            // The line name is the text before the first '='; an empty name or any bad camera item
            // ends the program with code 2.
            if (eq <= 0 || !parseSerialCameras(line.mid(eq + 1), &cams)) {
                err << "camsim: bad --line " << line << "\n";
                return 2;
            }
            for (SerialCamera &c : cams)
                c.state = initial;
            // Each line is a child of app, so on a later failure the early return still destroys
            // the lines made so far.
            auto *pty = new PtyLine(line.left(eq), cams, &log, &app);
            if (!pty->open(&error)) {
                err << "camsim: " << error << "\n";
                return 1;
            }
            lines << pty;
        }
    }

    QList<UdpCamera *> udpCams;
    if (!p.isSet(noUdpOpt)) {
        QStringList eps = p.values(udpOpt);
        if (eps.isEmpty())
            eps << QStringLiteral("127.0.0.1:52381");
        for (const QString &ep : eps) {
            QHostAddress a;
            quint16 port = 0;
            if (!parseEndpoint(ep, &a, &port, &error)) {
                err << "camsim: " << error << "\n";
                return 2;
            }
            auto *cam = new UdpCamera(a, port, initial, &log, &app);
            if (!cam->open(&error)) {
                err << "camsim: " << error << "\n";
                return 1;
            }
            udpCams << cam;
        }
    }

    // The responder is built after the UDP cameras because it takes their list and reads each
    // camera's address when it answers a search.
    SearchResponder *search = nullptr;
    if (!p.isSet(noSearchOpt)) {
        QHostAddress a;
        quint16 port = 0;
        if (!parseEndpoint(p.isSet(searchOpt) ? p.value(searchOpt) : QStringLiteral("127.0.0.1:52380"), &a, &port,
                           &error)) {
            err << "camsim: " << error << "\n";
            return 2;
        }
        search = new SearchResponder(a, port, udpCams, &log, &app);
        if (!search->open(&error)) {
            err << "camsim: " << error << "\n";
            return 1;
        }
        out << "search " << a.toString() << ":" << search->port() << "\n";
    }
    for (const PtyLine *l : lines)
        out << "pty " << l->name() << " " << l->slavePath() << "\n";
    for (const UdpCamera *c : udpCams)
        out << "udp " << c->name() << "\n";
    // Qt::endl flushes the stream, so a process driving the simulator has all the search, pty and
    // udp lines by the time it reads "ready".
    out << "ready" << Qt::endl;

    // The handlers are installed only after setup; a signal during setup still gets the default
    // action.
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);
    return app.exec();
}
