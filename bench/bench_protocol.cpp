// Time from ptzCtlCmd to the frame's arrival at camsim, per transport: camsim
// stamps each received frame with the wall clock, the same clock read here
// right before the command is issued.
//   bench_protocol [iterations]

#include "boardini.h"
#include "camsimprocess.h"
#include "globals.h"
#include "ptzprotocol.h"
#include "wiretiming.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace wiretiming;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 timed commands per transport; 500 when no argument is given.
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    QTemporaryDir root;
    const QString logPath = root.filePath(QStringLiteral("frames.jsonl"));
    CamSimProcess sim;
    QString error;
    // Camsim gets two serial lines at camera address 1, plus UDP and search sockets on ports
    // chosen by the system.
    if (!sim.start(logPath,
                   {QStringLiteral("--line"), QStringLiteral("rs232=visca:1"), QStringLiteral("--line"),
                    QStringLiteral("rs422=visca:1"), QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--search"), QStringLiteral("127.0.0.1:0")},
                   &error, QStringLiteral(VOREL_CAMSIM_BIN))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString rs232 = sim.pty(QStringLiteral("rs232"));
    const QString rs422 = sim.pty(QStringLiteral("rs422"));
    const quint16 udpPort = sim.udpPort();

    // A simulated board pointing the serial lines at camsim; nothing leaves loopback.
    if (!writeBoardIni(root.path(), {{QStringLiteral("rs232"), rs232},
                                     {QStringLiteral("rs422"), rs422},
                                     {QStringLiteral("rs485"), QStringLiteral("/nonexistent")},
                                     {QStringLiteral("searchAddress"), QStringLiteral("127.0.0.1")},
                                     {QStringLiteral("searchPort"), QStringLiteral("9")},
                                     {QStringLiteral("udpPort"), QString::number(freeUdpPort())}})) {
        std::fprintf(stderr, "board.ini not written\n");
        return 1;
    }
    // Set before initGlobals, so the shared state is built from this simulated board.
    qputenv("VOREL_BOARD_ROOT", root.path().toUtf8());
    initGlobals();

    PTZProtocol protocol;
    // A single camera on the stack is made the only entry in the device list and the current
    // camera. Both globals are cleared before main returns and the camera goes out of scope.
    CamDevice cam(0);
    cam.setCameraIPString(QStringLiteral("127.0.0.1"));
    cam.info.port = udpPort;
    gCamDeviceList = {&cam};
    gCurrentCam = &cam;
    gCurrenConnectStatus = CONNECT_CONNECTED;
    // Gives the link threads 300 ms to open their ports before the first command.
    QThread::msleep(300);  // link threads open their ports
    LogTail tail(logPath, LogTail::Match::EndsWith);

    struct Case {
        const char *name;
        int protocol;
        int uartType;
        QString transport;
    };
    const Case cases[] = {
        {"serial VISCA, RS-232 pty", PROTOCOL_VISCA, 0, QStringLiteral("pty:rs232")},
        {"serial VISCA, RS-422 pty", PROTOCOL_VISCA, 1, QStringLiteral("pty:rs422")},
        {"VISCA over IP, plain", PROTOCOL_VISCA_IP, 0, QStringLiteral("udp:127.0.0.1:%1").arg(udpPort)},
        {"VISCA over IP, sequenced", PROTOCOL_VISCA_IP_SEQ, 0, QStringLiteral("udp:127.0.0.1:%1").arg(udpPort)},
    };
    std::printf("ptzCtlCmd -> frame at camsim, %d commands per transport\n", iterations);
    // Each case switches the global protocol and the camera's own. uartType picks the serial line,
    // 0 for RS-232 and 1 for RS-422 in this table.
    for (const Case &c : cases) {
        gCurrentProtocol = c.protocol;
        cam.info.protocol = c.protocol;
        cam.info.uartType = c.uartType;
        std::vector<qint64> lat;
        int lost = 0;
        // The first 20 commands are warm-up and are not timed, though a missing frame there still
        // counts as lost.
        for (int i = 0; i < iterations + 20; ++i) {
            const qint64 t0 = nowUs();
            protocol.ptzCtlCmd(CTL_HOME);
            const qint64 t1 = tail.waitFor(c.transport, QStringLiteral("81010604ff"), 2000, 100, true);
            if (t1 < 0)
                ++lost;
            else if (i >= 20)  // warm-up
                lat.push_back(t1 - t0);
            // A 500 µs gap between commands.
            QThread::usleep(500);
        }
        report(c.name, lat, lost, 28);
    }
    std::printf("(the sequenced case includes the 50 ms pause after each sequence-number wrap, once per 124 commands)\n");
    gCurrentCam = nullptr;
    gCamDeviceList.clear();
    return 0;
}
