// Inquiry chain, camera search and ONVIF hand-off of the protocol object, with
// the frames taken from its send signals.

#include "boardfixture.h"
#include "globals.h"
#include "ptzprotocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

namespace {

// Turns spaced text such as "81 09 04 38 FF" into the five raw bytes the protocol sends or
// receives; the spaces are removed first so frames in the tests can be written byte by byte.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One emitted frame: route is "232", "422" or "udp"; ip and port are filled only for UDP and stay
// empty and 0 on the serial routes.
struct Sent {
    QString route;
    QString ip;
    quint16 port;
    QByteArray bytes;
};

// Captures, in emit order, every frame the protocol puts out on its three send signals, so a test
// can check both the route and the exact bytes.
struct Recorder {
    QList<Sent> sent;
    explicit Recorder(PTZProtocol &p)
    {
        // DirectConnection runs the lambda inside the emit, so a frame is in sent as soon as the
        // protocol call returns; QByteArray(b, n) copies the n bytes while the buffer pointer is
        // still valid.
        QObject::connect(&p, &PTZProtocol::signal_ptzRS232Send_1, &p, [this](uchar *b, int n) { sent.append({QStringLiteral("232"), {}, 0, QByteArray(reinterpret_cast<char *>(b), n)}); }, Qt::DirectConnection);
        QObject::connect(&p, &PTZProtocol::signal_ptzRS422Send_2, &p, [this](uchar *b, int n) { sent.append({QStringLiteral("422"), {}, 0, QByteArray(reinterpret_cast<char *>(b), n)}); }, Qt::DirectConnection);
        QObject::connect(&p, &PTZProtocol::signal_ptzUdpSend, &p, [this](QString ip, quint16 port, uchar *b, int n) { sent.append({QStringLiteral("udp"), ip, port, QByteArray(reinterpret_cast<char *>(b), n)}); }, Qt::DirectConnection);
    }
    // Returns an empty array when nothing was sent, so a comparison against an expected frame
    // fails instead of reading past the list.
    QByteArray last() const { return sent.isEmpty() ? QByteArray() : sent.last().bytes; }
};

// Four camera records, as the controller makes them.
struct Cameras {
    QList<CamDevice *> list;
    Cameras()
    {
        for (int i = 0; i < 4; ++i) {
            auto *c = new CamDevice(uint8_t(i));
            c->setCameraIPString(QStringLiteral("127.0.0.%1").arg(i + 10));
            c->info.camAddr = uint8_t(i + 1);
            c->info.userName = QStringLiteral("user%1").arg(i);
            c->info.password = QStringLiteral("pw%1").arg(i);
            list << c;
        }
        // The protocol reads these globals, so each test starts with this list as the camera
        // table, no current camera, no search results and a connecting status.
        gCamDeviceList = list;
        gCurrentCam = nullptr;
        gSearchResultList.clear();
        gCurrenConnectStatus = CONNECT_CONNECTING;
    }
    // The globals are cleared before the records are deleted, so no global still points at a freed
    // CamDevice when the next test builds its own set.
    ~Cameras()
    {
        gCurrentCam = nullptr;
        gCamDeviceList.clear();
        qDeleteAll(list);
    }
};

}  // namespace

class TestInquiry : public QObject
{
    Q_OBJECT
private slots:
    void chainFillsPosState();
    void chainOverEachProtocol_data();
    void chainOverEachProtocol();
    void connectInquiryOutOfRange();
    void seqResetWithoutMessage();
    void searchAndAnswers();
    void searchPerProtocol();
    void onvifHandOff();
    void videoStrWaitsForAnswer();
};

void TestInquiry::chainFillsPosState()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    Cameras cams;
    cams.list[0]->info.protocol = PROTOCOL_VISCA;
    // Connecting by index makes camera 0 current, takes its protocol as the global one and sends
    // the first inquiry of the chain; the leading 81 goes with camAddr 1.
    p.ptzConnectInquiry(0);
    QCOMPARE(gCurrentCam, cams.list[0]);
    QCOMPARE(gCurrentProtocol.load(), int(PROTOCOL_VISCA));
    QCOMPARE(rec.last(), hex("81 09 04 38 FF"));
    // Connecting resets the state to PosState's defaults; bGain's default of 140 lets the short
    // reply below show a field left untouched.
    QCOMPARE(p.pos(), PosState());
    QCOMPARE(p.pos().bGain, uint8_t(140));

    p.slot_ptzViscaInquiryRev(hex("90 50 02 FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 00 FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 04 FF"));
    QVERIFY(p.pos().afAuto && p.pos().aeAuto && p.pos().awbAuto);
    // Each reply fills the field for the current step and sends the next inquiry, so after three
    // replies the step is 3 and the fourth inquiry is out.
    QCOMPARE(p.queryStep(), 3u);
    QCOMPARE(rec.last(), hex("81 09 04 43 FF"));

    // Value replies are read from their low nibbles: 07 0F gives 0x7F here, 01 0A gives 0x1A = 26
    // and 00 0C gives 12 further down.
    p.slot_ptzViscaInquiryRev(hex("90 50 00 00 07 0F FF"));
    QCOMPARE(p.pos().rGain, uint8_t(0x7F));
    QCOMPARE(rec.last(), hex("81 09 04 44 FF"));
    // Too short for a value: counted, field unchanged.
    p.slot_ptzViscaInquiryRev(hex("90 50 02 FF"));
    QCOMPARE(p.pos().bGain, uint8_t(140));
    // The chain still moves on, and the next inquiry follows the short reply.
    QCOMPARE(rec.last(), hex("81 09 04 33 FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 02 FF"));
    QVERIFY(p.pos().blcOn);
    QCOMPARE(rec.last(), hex("81 09 04 4A FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 00 00 01 0A FF"));
    QCOMPARE(p.pos().shutterLevel, 26.0f);
    QCOMPARE(rec.last(), hex("81 09 04 4B FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 00 00 00 0C FF"));
    QCOMPARE(p.pos().irisLevel, 12.0f);
    QCOMPARE(rec.last(), hex("81 09 04 4C FF"));
    const int before = rec.sent.size();
    p.slot_ptzViscaInquiryRev(hex("90 50 00 00 00 05 FF"));
    QCOMPARE(p.pos().gainLevel, 5.0f);
    // The ninth reply finishes the chain: no new inquiry is sent, which the unchanged sent count
    // below confirms.
    QCOMPARE(p.queryStep(), 9u);
    // Complete: further replies are counted and change nothing.
    const PosState done = p.pos();
    p.slot_ptzViscaInquiryRev(hex("90 50 03 FF"));
    QCOMPARE(p.queryStep(), 10u);
    QCOMPARE(p.pos(), done);
    QCOMPARE(rec.sent.size(), before);

    Cam_StateInfo s;
    // copyInto carries the collected values into a Cam_StateInfo; one mode flag, the BLC flag, a
    // gain byte and a float level are checked.
    done.copyInto(s);
    QVERIFY(s.afAuto && s.blcOn);
    QCOMPARE(s.rGain, uint8_t(0x7F));
    QCOMPARE(s.gainLevel, 5.0f);

    // A new connection inquiry starts over.
    p.ptzConnectInquiry();
    // Without an index the current camera is kept, but the step count and the state still reset
    // and the chain starts again with its first inquiry.
    QCOMPARE(p.queryStep(), 0u);
    QCOMPARE(p.pos(), PosState());
    QCOMPARE(rec.last(), hex("81 09 04 38 FF"));
}

void TestInquiry::chainOverEachProtocol_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("uartType");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("first");
    // uartType 0 goes out on the RS-232 signal and 2 on the RS-422 one; both frames start with 83
    // because camera 2 has camAddr 3.
    QTest::addRow("serial 232") << int(PROTOCOL_VISCA) << 0 << QStringLiteral("232") << hex("83 09 04 38 FF");
    QTest::addRow("serial 422") << int(PROTOCOL_VISCA) << 2 << QStringLiteral("422") << hex("83 09 04 38 FF");
    // Inquiries carry the camera's address over IP too.
    QTest::addRow("ip") << int(PROTOCOL_VISCA_IP) << 0 << QStringLiteral("udp") << hex("83 09 04 38 FF");
    // The sequence variant puts an eight-byte header in front of the same five-byte inquiry; its
    // last byte is the running number, 1 for the first message after connecting.
    QTest::addRow("ip seq") << int(PROTOCOL_VISCA_IP_SEQ) << 0 << QStringLiteral("udp")
                            << hex("01 00 00 05 00 00 00 01 83 09 04 38 FF");
    // Pelco-D has no inquiry chain, and an empty route means that nothing may be sent at all.
    QTest::addRow("pelco: none") << int(PROTOCOL_PELCO_D) << 0 << QString() << QByteArray();
}

void TestInquiry::chainOverEachProtocol()
{
    QFETCH(int, protocol);
    QFETCH(int, uartType);
    QFETCH(QString, route);
    QFETCH(QByteArray, first);
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    Cameras cams;
    // Only camera 2's record is set up, so the result shows that the chain uses the record picked
    // by the index.
    cams.list[2]->info.protocol = protocol;
    cams.list[2]->info.uartType = uartType;
    cams.list[2]->info.port = 5678;
    p.ptzConnectInquiry(2);
    if (route.isEmpty()) {
        QVERIFY(rec.sent.isEmpty());
        return;
    }
    QCOMPARE(rec.sent.size(), 1);
    QCOMPARE(rec.sent[0].route, route);
    QCOMPARE(rec.sent[0].bytes, first);
    // UDP frames go to the camera's own IP and to the port taken from its record.
    if (route == QLatin1String("udp")) {
        QCOMPARE(rec.sent[0].ip, QStringLiteral("127.0.0.12"));
        QCOMPARE(rec.sent[0].port, quint16(5678));
    }
}

void TestInquiry::connectInquiryOutOfRange()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    Cameras cams;
    gCurrentCam = cams.list[1];
    gCurrentProtocol = PROTOCOL_VISCA;
    // Setting the camera directly, without connecting, still lets a reply advance the step to 1,
    // which gives the out-of-range calls a value they must not reset.
    p.slot_ptzViscaInquiryRev(hex("90 50 02 FF"));
    rec.sent.clear();
    // Indices 7 and -1 lie outside the four cameras, and both calls must be ignored entirely: no
    // camera change, no reset and no frame.
    p.ptzConnectInquiry(7);
    p.ptzConnectInquiry(-1);
    QCOMPARE(gCurrentCam, cams.list[1]);
    QCOMPARE(p.queryStep(), 1u);
    QVERIFY(rec.sent.isEmpty());
}

void TestInquiry::seqResetWithoutMessage()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    Cameras cams;
    cams.list[0]->info.protocol = PROTOCOL_VISCA_IP_SEQ;
    gCurrentCam = cams.list[0];
    gCurrentProtocol = PROTOCOL_VISCA_IP_SEQ;
    // Five control commands advance the running number before the connect.
    for (int i = 0; i < 5; ++i)
        p.ptzCtlCmd(CTL_HOME);
    rec.sent.clear();
    // Connecting resets the running number to 1 without a reset frame of its own, since the
    // inquiry is the only frame that goes out.
    p.ptzConnectInquiry(0);
    QCOMPARE(rec.sent.size(), 1);
    QCOMPARE(rec.sent[0].bytes, hex("01 00 00 05 00 00 00 01 81 09 04 38 FF"));
    p.slot_ptzViscaInquiryRev(hex("90 50 02 FF"));
    // The inquiry sent after each reply takes the next number, 02 here.
    QCOMPARE(rec.last(), hex("01 00 00 05 00 00 00 02 81 09 04 39 FF"));
    // Refreshing the chain keeps the running number.
    p.ptzConnectInquiry();
    // 03 shows that the number carried on from 02 while the chain itself restarted at the first
    // inquiry.
    QCOMPARE(rec.last(), hex("01 00 00 05 00 00 00 03 81 09 04 38 FF"));
}

void TestInquiry::searchAndAnswers()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    Cameras cams;
    gCurrentCam = cams.list[0];
    gCurrentProtocol = PROTOCOL_VISCA;
    gCurrenConnectStatus = CONNECT_CONNECTED;
    gSearchResultList = QStringList{QStringLiteral("stale")};
    // A search saves the previous status and protocol in the _old globals, sets both the current
    // and the configured protocol to the searched one, empties the results and sends one search
    // frame.
    p.ptzSearch(PROTOCOL_VISCA_IP);
    QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_SEARCHING));
    QCOMPARE(gCurrenConnectStatus_old, int(CONNECT_CONNECTED));
    QCOMPARE(gCurrentProtocol_old, int(PROTOCOL_VISCA));
    QCOMPARE(gCurrentProtocol.load(), int(PROTOCOL_VISCA_IP));
    QCOMPARE(gCurrentProtocol_config, int(PROTOCOL_VISCA_IP));
    QVERIFY(gSearchResultList.isEmpty());
    QCOMPARE(rec.sent.size(), 1);
    // The board's search address and port (loopback on a simulated board).
    QCOMPARE(rec.sent[0].ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(rec.sent[0].port, quint16(9));
    QCOMPARE(rec.sent[0].bytes, QByteArray("\x02" "ENQ:network\xff\x03"));

    p.slot_ptzUdpCameraFind(QStringLiteral("52381"), QStringLiteral("127.0.0.20"));
    p.slot_ptzUdpCameraFind(QStringLiteral("52381"), QStringLiteral("127.0.0.21"));
    p.slot_ptzUdpCameraFind(QStringLiteral("52381"), QStringLiteral("127.0.0.20"));
    p.slot_ptzUdpCameraFind(QStringLiteral("52381"), QString());
    QCOMPARE(gSearchResultList, (QStringList{QStringLiteral("127.0.0.20"), QStringLiteral("127.0.0.21")}));
}

void TestInquiry::searchPerProtocol()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    QSignalSpy onvifSearch(&p, &PTZProtocol::signal_dev_onvifSearch);
    Cameras cams;
    gCurrentCam = cams.list[0];
    // Serial VISCA and both Pelco variants have no search, so nothing is sent and no ONVIF search
    // is raised.
    for (int protocol : {int(PROTOCOL_VISCA), int(PROTOCOL_PELCO_D), int(PROTOCOL_PELCO_P)})
        p.ptzSearch(protocol);
    QVERIFY(rec.sent.isEmpty());
    QCOMPARE(onvifSearch.count(), 0);
    // An ONVIF search goes to the ONVIF side as a signal rather than as a frame.
    p.ptzSearch(PROTOCOL_ONVIF);
    QCOMPARE(onvifSearch.count(), 1);
    p.ptzSearch(PROTOCOL_VISCA_IP_SEQ);
    QCOMPARE(rec.sent.size(), 1);
    // 14 bytes is the plain search frame checked in searchAndAnswers, so no eight-byte sequence
    // header is added.
    QCOMPARE(rec.sent[0].bytes.size(), 14);
    QCOMPARE(p.seqNumber()[3], uint8_t(1));  // the search carries no sequence number
}

void TestInquiry::onvifHandOff()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    QSignalSpy cmds(&p, &PTZProtocol::signal_dev_onvifCmd);
    QSignalSpy connects(&p, &PTZProtocol::signal_dev_onvifConnect);
    Cameras cams;
    cams.list[3]->info.protocol = PROTOCOL_ONVIF;
    // Connecting to an ONVIF camera sends no inquiry; it emits one connect request with the
    // camera's IP, user name and password, here those of camera 3.
    p.ptzConnectInquiry(3);
    QCOMPARE(connects.count(), 1);
    QCOMPARE(connects[0], (QVariantList{QStringLiteral("127.0.0.13"), QStringLiteral("user3"), QStringLiteral("pw3")}));
    for (int cmd = 0; cmd < kCtlCmdCount; ++cmd)
        p.ptzCtlCmd(cmd);
    // want is 2..46 without 22, 23, 30, 31, 32 and 35, then six larger values; the first arguments
    // of the onvifCmd emissions must match this list exactly and in order.
    QList<int> want;
    for (int v = 2; v <= 46; ++v)
        if (v != 22 && v != 23 && v != 30 && v != 31 && v != 32 && v != 35)
            want << v;
    want << 68 << 92 << 110 << 111 << 123 << 124;
    QList<int> got;
    for (const QVariantList &args : cmds)
        got << args[0].toInt();
    QCOMPARE(got, want);
    // None of the ONVIF traffic reaches the serial or UDP routes.
    QVERIFY(rec.sent.isEmpty());
}

void TestInquiry::videoStrWaitsForAnswer()
{
    PTZProtocol p(nullptr, false);
    Cameras cams;
    gCurrentCam = cams.list[0];
    // An ONVIF client that answers after 100 ms.
    connect(&p, &PTZProtocol::signal_dev_onvifGetVideoStr, this, [&p]() {
        QTimer::singleShot(100, &p, [&p]() { p.slot_dev_onvifGetVideoStr(QStringLiteral("rtsp://127.0.0.10/1")); });
    });
    gCurrenConnectStatus = CONNECT_CONNECTED;
    QElapsedTimer t;
    t.start();
    // While connected the call returns the client's answer, but not before 400 ms have passed,
    // even though the answer arrives after about 100 ms.
    QCOMPARE(p.ptzGetVideoStr(), QStringLiteral("rtsp://127.0.0.10/1"));
    QVERIFY(t.elapsed() >= 400);
    gCurrenConnectStatus = CONNECT_IDLE;
    t.restart();
    // When idle the call returns an empty string within 100 ms, without waiting for any answer.
    QCOMPARE(p.ptzGetVideoStr(), QString());
    QVERIFY(t.elapsed() < 100);
}

int main(int argc, char **argv)
{
    makeTestBoard();
    QCoreApplication app(argc, argv);
    initGlobals();
    TestInquiry t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_inquiry.moc"
