// The protocol object with its real links against the camera simulator:
// inquiry chains over every VISCA transport and the camera search.

#include "../common/camsimprocess.h"
#include "boardfixture.h"
#include "globals.h"
#include "ptzprotocol.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QtTest>

namespace {

// Set in main before the tests run and used by every test.
CamSimProcess *gSim = nullptr;

struct CameraList {
    QList<CamDevice *> list;
    CameraList()
    {
        // 0: sequenced IP, 1: plain IP on another loopback address, 2: RS-232 address 2, 3: RS-422 line 1 address 1.
        const int protocols[4] = {PROTOCOL_VISCA_IP_SEQ, PROTOCOL_VISCA_IP, PROTOCOL_VISCA, PROTOCOL_VISCA};
        for (int i = 0; i < 4; ++i) {
            auto *c = new CamDevice(uint8_t(i));
            c->info.protocol = protocols[i];
            list << c;
        }
        list[0]->setCameraIPString(QStringLiteral("127.0.0.1"));
        list[0]->info.port = gSim->udpPort(QStringLiteral("127.0.0.1"));
        list[1]->setCameraIPString(QStringLiteral("127.0.0.2"));
        list[1]->info.port = gSim->udpPort(QStringLiteral("127.0.0.2"));
        list[2]->info.camAddr = 2;
        list[2]->info.uartType = 0;
        list[3]->info.camAddr = 1;
        list[3]->info.uartType = 1;
        // The destructor clears the globals before deleting, so they never point at freed cameras.
        gCamDeviceList = list;
    }
    ~CameraList()
    {
        gCurrentCam = nullptr;
        gCamDeviceList.clear();
        qDeleteAll(list);
    }
};

}  // namespace

// Declared ahead of chain, which uses it before its definition.
static QList<QByteArray> seqCameraFrames();

class TestCamsimChain : public QObject
{
    Q_OBJECT
private slots:
    void chain_data();
    void chain();
    void search();
    void pelcoFramesReachCamsim();
};

void TestCamsimChain::chain_data()
{
    QTest::addColumn<int>("index");
    QTest::addRow("visca over ip, sequenced") << 0;
    QTest::addRow("visca over ip, plain") << 1;
    QTest::addRow("serial rs232") << 2;
    QTest::addRow("serial rs422") << 3;
}

void TestCamsimChain::chain()
{
    QFETCH(int, index);
    // The simulator's records build up across tests, so only frames after this count belong to
    // this row.
    const int seqFramesBefore = seqCameraFrames().size();
    PTZProtocol p;
    CameraList cams;
    // Connecting, so that the links pass replies on.
    gCurrenConnectStatus = CONNECT_CONNECTING;
    // The links open their ports when their threads start; give them a moment.
    QTest::qWait(200);
    p.ptzConnectInquiry(index);
    // The step count reaches 9 once all nine inquiries have been answered.
    QTRY_COMPARE_WITH_TIMEOUT(p.queryStep(), 9u, 5000);
    const PosState &pos = p.pos();
    QVERIFY(pos.afAuto);
    QVERIFY(!pos.aeAuto);
    QVERIFY(pos.awbAuto);
    QVERIFY(pos.blcOn);
    // The expected values match the --state options given to the simulator in main; shutter=0x11
    // reads back as 17.
    QCOMPARE(pos.rGain, uint8_t(0x7F));
    QCOMPARE(pos.bGain, uint8_t(0x33));
    QCOMPARE(pos.shutterLevel, 17.0f);
    QCOMPARE(pos.irisLevel, 12.0f);
    QCOMPARE(pos.gainLevel, 5.0f);
    gCurrenConnectStatus = CONNECT_IDLE;
    // Only the sequenced IP camera's frames are checked on the wire.
    if (index != 0)
        return;
    // On the wire: the nine inquiries numbered from 1, no reset message before them.
    const QList<QByteArray> frames = seqCameraFrames().mid(seqFramesBefore);
    QCOMPARE(frames.size(), 9);
    const char codes[9] = {0x38, 0x39, 0x35, 0x43, 0x44, 0x33, 0x4A, 0x4B, 0x4C};
    for (int i = 0; i < 9; ++i) {
        // Byte 7 carries the sequence number i+1 and byte 11 the inquiry code for step i.
        QByteArray want = QByteArray::fromHex("010000050000000081090400FF");
        want[7] = char(i + 1);
        want[11] = codes[i];
        QCOMPARE(frames[i], want);
    }
}

// Frames the sequenced camera received, in order.
static QList<QByteArray> seqCameraFrames()
{
    // The transport name the simulator records for the camera on 127.0.0.1.
    const QString transport = QStringLiteral("udp:127.0.0.1:%1").arg(gSim->udpPort(QStringLiteral("127.0.0.1")));
    QList<QByteArray> frames;
    for (const QJsonObject &o : gSim->records())
        if (o.value(QStringLiteral("transport")).toString() == transport)
            frames << QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1());
    return frames;
}

void TestCamsimChain::search()
{
    PTZProtocol p;
    CameraList cams;
    gCurrentCam = cams.list[0];
    QTest::qWait(200);
    for (int round = 0; round < 2; ++round) {
        p.ptzSearch(PROTOCOL_VISCA_IP);
        // Waits until the list holds two addresses.
        QTRY_COMPARE_WITH_TIMEOUT(gSearchResultList.size(), 2, 3000);
        // The pause lets any late or repeated answers land, so the exact comparison also shows
        // that the second round leaves the list at two entries.
        QTest::qWait(100);
        QCOMPARE(gSearchResultList, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    }
    gCurrenConnectStatus = CONNECT_IDLE;
}

void TestCamsimChain::pelcoFramesReachCamsim()
{
    PTZProtocol p;
    CameraList cams;
    CamDevice *cam = cams.list[2];
    gCurrentCam = cam;
    // Address 1 matches the pelco-d:1 and pelco-p:1 cameras the simulator serves on its RS-232
    // line.
    cam->info.camAddr = 1;
    QTest::qWait(200);
    const int before = gSim->records().size();
    gCurrentProtocol = PROTOCOL_PELCO_D;
    p.ptzCtlCmd(CTL_ZOOM_TELE);
    gCurrentProtocol = PROTOCOL_PELCO_P;
    p.ptzCtlCmd(CTL_ZOOM_TELE);
    QList<QJsonObject> got;
    // The assignment runs on each retry, so got holds the latest records when the wait ends.
    QTRY_VERIFY_WITH_TIMEOUT((got = gSim->records().mid(before)).size() >= 2, 3000);
    // Exactly two new records, one for each frame sent.
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].value(QStringLiteral("camera")).toString(), QStringLiteral("pelco-d:1"));
    QCOMPARE(got[0].value(QStringLiteral("hex")).toString(), QStringLiteral("ff010020000021"));
    QCOMPARE(got[1].value(QStringLiteral("camera")).toString(), QStringLiteral("pelco-p:1"));
    QCOMPARE(got[1].value(QStringLiteral("hex")).toString(), QStringLiteral("a00000200000af2f"));
    for (const QJsonObject &o : got) {
        QCOMPARE(o.value(QStringLiteral("transport")).toString(), QStringLiteral("pty:rs232"));
        QVERIFY(!o.contains(QStringLiteral("checksum_ok")));
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Holds the simulator's frame log, and it lives as long as main.
    QTemporaryDir logDir;
    CamSimProcess sim;
    gSim = &sim;
    QString error;
    // Started before makeTestBoard, because the board file needs the simulator's line paths and
    // search port.
    if (!sim.start(logDir.filePath(QStringLiteral("frames.jsonl")),
                   {QStringLiteral("--line"), QStringLiteral("rs232=visca:2,pelco-d:1,pelco-p:1"), QStringLiteral("--line"),
                    QStringLiteral("rs422=visca:1"), QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--udp"), QStringLiteral("127.0.0.2:0"), QStringLiteral("--search"),
                    QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"), QStringLiteral("rgain=0x7F"),
                    QStringLiteral("--state"), QStringLiteral("bgain=0x33"), QStringLiteral("--state"),
                    QStringLiteral("blc=on"), QStringLiteral("--state"), QStringLiteral("shutter=0x11"),
                    QStringLiteral("--state"), QStringLiteral("iris=12"), QStringLiteral("--state"),
                    QStringLiteral("gain=5"), QStringLiteral("--state"), QStringLiteral("wbmode=4"),
                    QStringLiteral("--state"), QStringLiteral("aemode=3")},
                   &error)) {
        qCritical("%s", qPrintable(error));
        return 1;
    }
    makeTestBoard({{QStringLiteral("rs232"), sim.pty(QStringLiteral("rs232"))},
                   {QStringLiteral("rs422"), sim.pty(QStringLiteral("rs422"))},
                   {QStringLiteral("searchPort"), QString::number(sim.searchPort())}});
    // Runs after the board file exists, since the board configuration is cached on first use.
    initGlobals();
    TestCamsimChain t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_camsim_chain.moc"
