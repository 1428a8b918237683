// Knob to wire. The MCU simulator writes a knob frame on the MCU pseudo-terminal;
// the panel's MCU link (own thread), controller and protocol object (this
// thread) and camera links (own threads) carry it to camsim, which stamps the
// arrival with the wall clock read here right before the write.
//   bench_knob [iterations]

#include "boardini.h"
#include "camsimprocess.h"
#include "controller.h"
#include "globals.h"
#include "knobport.h"
#include "mcusim.h"
#include "panelcore.h"
#include "uiglobals.h"
#include "wiretiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <vector>

using namespace wiretiming;

namespace {

// Width of the name column handed to every report() call.
constexpr int kNameWidth = 34;
constexpr const char *kTarget = "   (target median <= 1, p99 <= 3)";

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 timed detents per transport; 300 when no argument is given.
    const int iterations = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 300;

    QTemporaryDir root;
    mcusim::McuSim mcu;
    QString error;
    if (!root.isValid() || !mcu.open(&error)) {
        std::fprintf(stderr, "setup: %s\n", qPrintable(error));
        return 1;
    }
    const QString logPath = root.filePath(QStringLiteral("camsim.jsonl"));
    CamSimProcess camsim;
    // Camsim gets one RS-485 line at camera address 1 and a UDP socket on a port chosen by the
    // system, which is read back right after.
    if (!camsim.start(logPath,
                      {QStringLiteral("--no-search"), QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--line"), QStringLiteral("rs485=visca:1")},
                      &error, QStringLiteral(VOREL_CAMSIM_BIN))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const quint16 udpPort = camsim.udpPort();
    const QString rs485 = camsim.pty(QStringLiteral("rs485"));

    // RS-232 and RS-422 point at nothing: only the lines under test are opened.
    if (!writeBoardIni(root.path(), {{QStringLiteral("rs232"), QStringLiteral("/nonexistent/rs232")},
                                     {QStringLiteral("rs422"), QStringLiteral("/nonexistent/rs422")},
                                     {QStringLiteral("rs485"), rs485},
                                     {QStringLiteral("mcu"), mcu.slavePath()},
                                     {QStringLiteral("searchAddress"), QStringLiteral("127.0.0.1")},
                                     {QStringLiteral("udpPort"), QString::number(freeUdpPort())}})) {
        std::fprintf(stderr, "board.ini not written\n");
        return 1;
    }
    // Builds the panel's controller, links and protocol object from the board.ini just written
    // under root.
    startPanelCore(root.path());
    // The camera at index 2 points at camsim's UDP port with address 1, so the same device reaches
    // camsim over both transports under test.
    CamDevice *cam = gCamDeviceList[2];
    cam->setCameraIPString(QStringLiteral("127.0.0.1"));
    cam->info.port = udpPort;
    cam->info.camAddr = 1;
    cam->info.uartType = 2;
    gCurrentCam = cam;
    cammodel = QStringLiteral("QX71*");
    viscatype = QStringLiteral("485");
    // Zoom on knob 2 (Fav page): a direct command, no waits in its sequence.
    menuid1 = 6;
    fav2ids = {FAV_ZOOM, 208, 209};
    fav2clickedid = 1;
    // Runs the event loop for 400 ms so the link threads have opened their lines before the first
    // frame.
    const QDateTime until = QDateTime::currentDateTime().addMSecs(400);
    while (QDateTime::currentDateTime() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);  // link threads open their lines
    // The UI thread sleeps in its event loop as in the panel; a driver thread plays
    // the MCU (writes on the pty) and watches camsim's log.
    struct Case {
        const char *name;
        int protocol;
        QString transport;
    };
    const Case cases[] = {
        {"knob -> serial VISCA (RS-485 pty)", PROTOCOL_VISCA, QStringLiteral("pty:rs485")},
        {"knob -> VISCA over IP (UDP)", PROTOCOL_VISCA_IP, QStringLiteral("udp:127.0.0.1:%1").arg(udpPort)},
    };
    // Matched with Contains against camsim's log, so the bytes after this prefix may differ
    // between detents.
    const QString zoom = QStringLiteral("81010447");
    // Runs fn on the application thread and blocks the driver until it returns, so shared settings
    // change on the thread that reads them and before the next frame is sent.
    auto onUi = [](auto fn) { QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection); };
    // Written by the MCU link thread and by the thread that emits signal_datasend, and read by the
    // driver thread, hence atomic.
    std::atomic<qint64> linkAt{0}, slotAt{0};
    std::atomic<int> handled{0};
    // DirectConnection runs the stamp in the MCU link thread that emits the signal, so it marks
    // decoding rather than a later queued delivery.
    QObject::connect(gController->knob(), &knobPort::signal_knobrevup2, gController->knob(),
                     [&linkAt](int) { linkAt = nowUs(); }, Qt::DirectConnection);
    QObject::connect(gController->knob(), &knobPort::signal_knobrevdown2, gController->knob(),
                     [&linkAt](int) { linkAt = nowUs(); }, Qt::DirectConnection);
    // Without a context object the lambda runs in the emitting thread. handled counts every knob
    // event the controller passes on.
    QObject::connect(gController, &Controller::signal_datasend, [&](int) {
        slotAt = nowUs();
        ++handled;
    });
    bool ok = false;
    // The driver thread plays the MCU, because the main thread has to sit in app.exec() like the
    // panel's UI thread.
    std::thread driver([&] {
        LogTail tail(logPath, LogTail::Match::Contains);
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        const QByteArray load = loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?");
        std::printf("MCU frame written on the MCU pty -> first camera command at camsim, %d detents per transport "
                    "(%d CPUs, load average %s)\n",
                    iterations, QThread::idealThreadCount(), load.constData());
        for (const Case &c : cases) {
            onUi([&] {
                gCurrentProtocol = c.protocol;
                cam->info.protocol = c.protocol;
                // The zoom position is reset before each case so both transports start from the
                // same state.
                cam->info.state.zoomPosition = 30000;
            });
            std::vector<qint64> lat, toLink, toSlot;
            int lost = 0;
            // 20 extra iterations run as warm-up; their times are not kept, but a missing frame in
            // them still counts as lost.
            for (int i = 0; i < iterations + 20; ++i) {
                // Even iterations turn one way and odd ones the other, so the zoom swings back and
                // forth instead of running off to one end.
                const QByteArray frame = mcusim::knobFrame(2, i % 2 == 0, 1);
                const qint64 t0 = nowUs();
                mcu.send(frame, QStringLiteral("knob"));
                // Waits up to 2000 ms for the zoom frame on this transport; -1 means it never
                // arrived.
                const qint64 t1 = tail.waitFor(c.transport, zoom, 2000);
                if (t1 < 0) {
                    ++lost;
                } else if (i >= 20) {  // warm-up
                    lat.push_back(t1 - t0);
                    toLink.push_back(linkAt - t0);
                    toSlot.push_back(slotAt - t0);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(15));  // under the settle period
            }
            report(c.name, lat, lost, kNameWidth, kTarget);
            report("  of which pty -> MCU link decoded", toLink, 0, kNameWidth, kTarget);
            report("  of which pty -> knob slot (UI)", toSlot, 0, kNameWidth, kTarget);
            // After a 300 ms pause, drain discards any frames still arriving, so the next case
            // does not match a leftover frame.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            tail.drain(c.transport, zoom);
        }

        // Burst: 50 detents per second for 10 s on the UDP camera, one direction
        // (a direction change lets the other slot's settle timer re-send).
        onUi([&] {
            gCurrentProtocol = PROTOCOL_VISCA_IP;
            cam->info.protocol = PROTOCOL_VISCA_IP;
            cam->info.state.zoomPosition = 0;
        });
        // Reset so that handled counts the burst's events alone.
        handled = 0;
        constexpr int kDetents = 500;
        std::vector<qint64> written;
        // sleep_until on a deadline that moves forward by a fixed 20 ms keeps a steady 50 per
        // second: 500 detents take 10 s whatever each send costs.
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < kDetents; ++i) {
            std::this_thread::sleep_until(next);
            written.push_back(nowUs());
            mcu.send(mcusim::knobFrame(2, true, 1), QStringLiteral("knob"));
            next += std::chrono::milliseconds(20);
        }
        // Leaves time for the last frames and the settle re-send to reach camsim before the log is
        // drained.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<qint64> arrived = tail.drain(cases[1].transport, zoom);
        std::vector<qint64> behind;
        // Pairs the i-th write with the i-th arrival by order; the extra settle frame has no write
        // to pair with and is left out.
        for (size_t i = 0; i < written.size() && i < arrived.size(); ++i)
            behind.push_back(arrived[i] - written[i]);
        std::sort(behind.begin(), behind.end());
        std::printf("burst 50 detents/s for 10 s: written %d, knob events handled %d, frames at camsim %zu "
                    "(%d detents + 1 settle re-send expected)\n",
                    kDetents, handled.load(), arrived.size(), kDetents);
        if (!behind.empty())
            std::printf("  detent -> camera: median %.3f ms, p99 %.3f ms, max %.3f ms (limit: one settle period, 200 ms)\n",
                        ms(quantile(behind, 0.5)), ms(quantile(behind, 0.99)), ms(behind.back()));
        // Passes only if all 500 events were handled, exactly 501 frames arrived, and the slowest
        // detent arrived within 200000 µs, that is 200 ms.
        ok = handled == kDetents && int(arrived.size()) == kDetents + 1 && !behind.empty() && behind.back() < 200000;
        std::printf("  %s\n", ok ? "no event lost, nothing queued behind" : "FAILED: events lost or queued");
        std::fflush(stdout);
        // Quits the application thread's loop so app.exec() returns and the driver can be joined.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    driver.join();

    stopPanelCore();
    return ok ? 0 : 1;
}
