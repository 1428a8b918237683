#pragma once
// Test rig for the controller: a simulated board root, the camera simulator
// (camsim, a separate process) on loopback UDP and pseudo-terminals, the MCU
// simulator on its own pseudo-terminal, and the panel's real protocol object,
// links and controller. Frames are observed in camsim's JSON log.

#include "board.h"
#include "controller.h"
#include "globals.h"
#include "mcusim.h"
#include "uiglobals.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

struct WireFrame {
    qint64 us = 0;
    QString transport;
    QString hex;
};

class CamSimProcess
{
public:
    ~CamSimProcess()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.terminate();
            if (!m_proc.waitForFinished(2000))
                m_proc.kill();
        }
    }

    bool start(const QString &logPath, const QStringList &args, QString *error)
    {
        const QString bin = qEnvironmentVariable("VOREL_BUILD_DIR") + QStringLiteral("/tools/camsim/camsim");
        m_log = logPath;
        m_proc.setProgram(bin);
        m_proc.setArguments(QStringList{QStringLiteral("--log"), logPath} + args);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        m_proc.start();
        if (!m_proc.waitForStarted(5000)) {
            *error = QStringLiteral("camsim did not start: ") + bin;
            return false;
        }
        QByteArray out;
        while (!out.contains("ready\n")) {
            if (!m_proc.waitForReadyRead(5000)) {
                *error = QStringLiteral("camsim not ready: ") + QString::fromUtf8(m_proc.readAllStandardError());
                return false;
            }
            out += m_proc.readAllStandardOutput();
        }
        for (const QByteArray &line : out.split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() >= 2 && w[0] == "udp")
                m_udpPort = quint16(w[1].mid(w[1].lastIndexOf(':') + 1).toUInt());
            else if (w.size() >= 3 && w[0] == "pty")
                m_ptys.insert(QString::fromUtf8(w[1]), QString::fromUtf8(w[2]));
            else if (w.size() >= 2 && w[0] == "search")
                m_searchPort = quint16(w[1].mid(w[1].lastIndexOf(':') + 1).toUInt());
        }
        return true;
    }

    quint16 udpPort() const { return m_udpPort; }
    quint16 searchPort() const { return m_searchPort; }
    QString pty(const QString &name) const { return m_ptys.value(name); }

    QList<WireFrame> frames() const
    {
        QList<WireFrame> out;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            out.append({o.value(QStringLiteral("time_us")).toString().toLongLong(),
                         o.value(QStringLiteral("transport")).toString(),
                         o.value(QStringLiteral("hex")).toString()});
        }
        return out;
    }
    int count() const { return frames().size(); }

    // Frames from index `from` on; VISCA-over-IP headers (01 00 ...) removed.
    QStringList payloads(int from) const
    {
        QStringList out;
        const QList<WireFrame> all = frames();
        for (int i = from; i < all.size(); ++i) {
            QString h = all[i].hex;
            if (h.startsWith(QLatin1String("0100")) && h.size() > 16)
                h = h.mid(16);
            out << h;
        }
        return out;
    }

private:
    QProcess m_proc;
    QString m_log;
    quint16 m_udpPort = 0;
    quint16 m_searchPort = 0;
    QMap<QString, QString> m_ptys;
};

// A loopback UDP port that is free right now (the panel binds it a moment later).
inline quint16 freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), quint16(0));
    return s.localPort();
}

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
        QDir(root.path()).mkpath(QStringLiteral("etc/vorel"));
        QDir(root.path()).mkpath(QStringLiteral("sys/class/backlight/backlight"));
        QFile ini(root.filePath(QStringLiteral("etc/vorel/board.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[board]\nrs232=%1\nrs422=%2\nrs485=%3\nmcu=%4\nsearchAddress=127.0.0.1\n"
                                 "searchPort=%5\nudpPort=%6\n")
                      .arg(camsim.pty(QStringLiteral("rs232")), camsim.pty(QStringLiteral("rs422")),
                           camsim.pty(QStringLiteral("rs485")), mcu.slavePath())
                      .arg(camsim.searchPort())
                      .arg(freeUdpPort())
                      .toUtf8());
        ini.close();
        qputenv("VOREL_BOARD_ROOT", root.path().toUtf8());
        initGlobals();
        initUiGlobals();
        gPtzProtocol = new PTZProtocol(nullptr, true);
        gController = new Controller;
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

    void tearDown()
    {
        delete gController;
        gController = nullptr;
        delete gPtzProtocol;
        gPtzProtocol = nullptr;
    }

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
