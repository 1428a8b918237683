#pragma once
// Test rig for the controller: a simulated board root, the camera simulator
// (camsim, a separate process) on loopback UDP and pseudo-terminals, the MCU
// simulator on its own pseudo-terminal, and the panel's real protocol object,
// links and controller. Frames are observed in camsim's JSON log.

#include "board.h"
#include "../common/boardini.h"
#include "../common/camsimprocess.h"
#include "../common/panelcore.h"
#include "controller.h"
#include "globals.h"
#include "mcusim.h"
#include "uiglobals.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

class PanelRig
{
public:
    QTemporaryDir root;
    CamSimProcess camsim;
    mcusim::McuSim mcu;
    CamDevice *ipCam = nullptr;

    // Call once per process, before anything reads the board configuration.
    bool setUp(QString *error)
    {
        if (!root.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        if (!mcu.open(error))
            return false;
        if (!camsim.start(root.filePath(QStringLiteral("camsim.log")),
                          {QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--search"),
                           QStringLiteral("127.0.0.1:0"), QStringLiteral("--line"), QStringLiteral("rs232=visca:1"),
                           QStringLiteral("--line"), QStringLiteral("rs422=visca:1"), QStringLiteral("--line"),
                           QStringLiteral("rs485=visca:1")},
                          error))
            return false;
        QDir(root.path()).mkpath(QStringLiteral("sys/class/backlight/backlight"));
        const QMap<QString, QString> board{
            {QStringLiteral("rs232"), camsim.pty(QStringLiteral("rs232"))},
            {QStringLiteral("rs422"), camsim.pty(QStringLiteral("rs422"))},
            {QStringLiteral("rs485"), camsim.pty(QStringLiteral("rs485"))},
            {QStringLiteral("mcu"), mcu.slavePath()},
            {QStringLiteral("searchAddress"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("searchPort"), QString::number(camsim.searchPort())},
            {QStringLiteral("udpPort"), QString::number(freeUdpPort())}};
        if (!writeBoardIni(root.path(), board)) {
            *error = QStringLiteral("board.ini not written");
            return false;
        }
        startPanelCore(root.path());
        ipCam = gCamDeviceList.value(2);
        if (!ipCam) {
            *error = QStringLiteral("no camera record 2");
            return false;
        }
        ipCam->setCameraIPString(QStringLiteral("127.0.0.1"));
        ipCam->info.port = camsim.udpPort();
        useIpCamera();
        return true;
    }

    void tearDown() { stopPanelCore(); }

    // The plain VISCA-over-IP camera (record 2, RS-485 line for auxiliary frames), fresh state.
    void useIpCamera()
    {
        ipCam->info.state = Cam_StateInfo();
        ipCam->info.protocol = PROTOCOL_VISCA_IP;
        gCurrentCam = ipCam;
        gCurrentProtocol = PROTOCOL_VISCA_IP;
    }

    // Ends every pending knob settle and deferred action, so cases do not overlap.
    void quiesce()
    {
        Controller *c = gController;
        for (QTimer *t : {c->knobUp1Timer, c->knobDown1Timer, c->knobUp2Timer, c->knobDown2Timer,
                          c->saveStepTimer, c->adjustStopTimer, c->connectWaitTimer, c->connectRestoreTimer,
                          c->stateQueryTimer, c->searchTimer}) {
            t->stop();
        }
        for (QTimer *t : {c->knobUp1Timer, c->knobDown1Timer, c->knobUp2Timer, c->knobDown2Timer})
            QObject::disconnect(t, &QTimer::timeout, nullptr, nullptr);
        QCoreApplication::processEvents();
    }

    // Waits until camsim has logged nothing new for 60 ms.
    void drain()
    {
        int last = -1;
        for (int n = camsim.count(); n != last; n = camsim.count()) {
            last = n;
            QTest::qWait(60);
        }
    }

    // Waits until n more frames than `from` arrived, then a little longer so that
    // an extra frame would show.
    QStringList waitPayloads(int from, int n, int settleMs = 40)
    {
        QElapsedTimer t;
        t.start();
        while (camsim.count() < from + n && t.elapsed() < 3000)
            QTest::qWait(5);
        QTest::qWait(settleMs);
        return camsim.payloads(from);
    }
};

// Lifecycle shared by the controller tests: one rig for the process, the IP
// camera and the UI state fresh before each case, pending timers and frames
// settled after it so that cases do not overlap.
class PanelRigTest : public QObject
{
    Q_OBJECT
protected:
    std::unique_ptr<PanelRig> rig;
    // The test's own reset of the globals its cases read, run at the end of init().
    virtual void resetCase() {}

private slots:
    void initTestCase()
    {
        rig = std::make_unique<PanelRig>();
        QString error;
        QVERIFY2(rig->setUp(&error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        rig->tearDown();
        rig.reset();
    }
    void init()
    {
        rig->useIpCamera();
        initUiGlobals();
        gSystemConfig = SystemConfig();
        resetCase();
    }
    void cleanup()
    {
        rig->quiesce();
        rig->drain();
    }
};
