// A profile load with and without "Sync profile to camera", through the real
// protocol object, controller and UDP link, observed at the camera simulator.

#include "../common/boardini.h"
#include "../common/camsimprocess.h"

#include "controller.h"
#include "ctlcmd.h"
#include "globals.h"
#include "profileflow.h"
#include "ptzprotocol.h"
#include "testroot.h"
#include "uiglobals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

class TestProfileSync : public QObject
{
    Q_OBJECT
public:
    explicit TestProfileSync(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;
    CamSimProcess m_camsim;

    QList<WireFrame> frames() const
    {
        QList<WireFrame> out = m_camsim.frames();
        for (WireFrame &f : out)
            f.hex = f.hex.toLower();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_camsim.start(m_root.path() + "/camsim.log",
                                {"--udp", "127.0.0.1:0", "--no-search", "--no-lines"}, &error),
                 qPrintable(error));
        QMap<QString, QString> board = boardWithoutLines(m_root.path());
        board.insert("searchPort", QString::number(freeUdpPort()));
        board.insert("udpPort", QString::number(freeUdpPort()));
        QVERIFY(writeBoardIni(m_root.path(), board));
        initGlobals();
        initUiGlobals();
        gPtzProtocol = new PTZProtocol(nullptr, true);
        gController = new Controller;
        CamDevice *cam = gCamDeviceList.value(2);
        QVERIFY(cam);
        cam->setCameraIPString("127.0.0.1");
        cam->info.port = m_camsim.udpPort();
        cam->info.protocol = PROTOCOL_VISCA_IP;
        gCurrentCam = cam;
        gCurrentProtocol = PROTOCOL_VISCA_IP;
    }

    void loadWithoutSyncSendsNothingWithSyncSendsSequence()
    {
        settings::PageState page;
        page.flags.wbautoflag = true;
        page.flags.vflipflag = true;
        const settings::SlotSetup setup{"ip", "Universal", "1080p", "25 fps", 0, 0, "127.0.0.1"};
        QVERIFY(!profiles::saveCurrentToProfile({0, page, setup, "SYNC", "41", "Matrix", 1}).isEmpty());
        QTest::qWait(300);
        const int before = frames().size();

        const auto loaded = profiles::readProfileForLoad(0, 1);
        QVERIFY(loaded);
        QTest::qWait(500);
        QCOMPARE(frames().size(), before);  // without the sync option the camera hears nothing

        // Record which step each emitted frame belongs to.
        QList<QPair<int, QString>> emitted;
        QList<qint64> sentAt;  // ms, when the protocol handed each frame to the link
        QElapsedTimer clock;
        clock.start();
        int step = -1;
        connect(gPtzProtocol, &PTZProtocol::signal_ptzUdpSend, this,
                [&](QString, quint16, uchar *data, int length) {
                    emitted.append({step, QByteArray(reinterpret_cast<const char *>(data), length).toHex()});
                    sentAt.append(clock.elapsed());
                },
                Qt::DirectConnection);
        const profiles::SyncActions real = profiles::controllerActions();
        profiles::SyncActions a = real;
        a.adjust = [&](int c) { ++step; real.adjust(c); };
        a.autoWhiteBalance = [&](bool on, int m) { ++step; real.autoWhiteBalance(on, m); };
        a.autoExposure = [&](bool on) { ++step; real.autoExposure(on); };
        a.autoFocus = [&](bool on) { ++step; real.autoFocus(on); };
        profiles::LoadSyncHooks hooks = profiles::controllerLoadHooks();
        const auto realRes = hooks.resolutionSet;
        hooks.resolutionSet = [&] { ++step; realRes(); };

        const auto steps = profiles::syncSteps("Universal", "ip", loaded->page.flags, 0, 200);
        profiles::syncAfterLoad(loaded->setup.cammodel, loaded->setup.viscatype, loaded->page.flags,
                                loaded->page.values.autowbmode, a, hooks);
        QCOMPARE(step, int(steps.size()));  // every step plus the resolution command
        QVERIFY(emitted.size() >= int(steps.size()) / 2);

        QList<WireFrame> got;
        QTRY_VERIFY_WITH_TIMEOUT((got = frames().mid(before)).size() >= emitted.size(), 10000);
        QCOMPARE(got.size(), emitted.size());
        for (int i = 0; i < emitted.size(); ++i)
            QCOMPARE(got[i].hex, emitted[i].second);  // same frames, same order on the wire

        // Spacing: between the last frame of a step and the first of the next at
        // least the step's pause when sent; at the camera each gap keeps at least
        // half of it (a loaded machine delays single frames) and the whole
        // sequence its full length.
        qint64 pauses = 0;
        for (int i = 1; i < emitted.size(); ++i) {
            const int prev = emitted[i - 1].first;
            const int cur = emitted[i].first;
            if (cur == prev || cur >= int(steps.size()))
                continue;
            int pause = 0;
            for (int s = prev; s < cur; ++s)
                pause += steps[s].pauseMs;
            const qint64 sentGap = sentAt[i] - sentAt[i - 1];
            const qint64 gapMs = (got[i].us - got[i - 1].us) / 1000;
            QVERIFY2(sentGap >= pause, qPrintable(QStringLiteral("frame %1 sent %2 ms after the previous, want %3")
                                                      .arg(i)
                                                      .arg(sentGap)
                                                      .arg(pause)));
            pauses += pause;
            QVERIFY2(gapMs >= pause / 2, qPrintable(QStringLiteral("frame %1 arrived %2 ms after the previous, want %3")
                                                         .arg(i)
                                                         .arg(gapMs)
                                                         .arg(pause)));
        }
        QVERIFY((got.last().us - got.first().us) / 1000 >= pauses - 20);
        // The zoom waits two periods; the resolution command comes 200 ms after the last step.
        int zoomStep = -1;
        for (int s = 0; s < int(steps.size()); ++s)
            if (steps[s].cmd == CTL_ZOOM_DIRECT)
                zoomStep = s;
        int zoomFrame = -1;
        for (int i = 0; i < emitted.size(); ++i)
            if (emitted[i].first == zoomStep && zoomFrame < 0)
                zoomFrame = i;
        QVERIFY(zoomFrame > 0);
        QVERIFY(sentAt[zoomFrame] - sentAt[zoomFrame - 1] >= 400);
        QVERIFY((got[zoomFrame].us - got[zoomFrame - 1].us) / 1000 >= 200);
        QCOMPARE(emitted.last().first, int(steps.size()));
        QVERIFY(sentAt.last() - sentAt[sentAt.size() - 2] >= 200);
    }

    void cleanupTestCase()
    {
        delete gController;
        gController = nullptr;
        delete gPtzProtocol;
        gPtzProtocol = nullptr;
    }
};

VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestProfileSync)
#include "tst_profilesync.moc"
