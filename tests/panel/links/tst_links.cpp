// The camera links on real pseudo-terminals and loopback UDP sockets.

#include "../protocol/boardfixture.h"
#include "globals.h"
#include "ptzprotocol.h"
#include "replyfilter.h"
#include "rs232port.h"
#include "rs422port.h"
#include "udpportobj.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Spaces are removed before parsing, so "83 01 FF" becomes the three bytes 0x83, 0x01 and 0xFF.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One pseudo-terminal: the link opens the slave path, the test plays the camera on the master.
struct Pty {
    // The test's end of the line, set to non-blocking so that a read after poll can never stall
    // the test.
    int master = -1;
    int slave = -1;  // held open so the line stays up between link objects
    QString path;
    void open()
    {
        // openpty writes the slave's device path here, and the board file later hands that path to
        // the link.
        char name[128] = {};
        // Without the three lines no test can run, so a failure ends the whole process.
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            qFatal("openpty failed");
        termios t{};
        tcgetattr(slave, &t);
        // Raw mode stops the terminal from echoing, translating or line-buffering bytes, so the
        // master sees exactly the bytes the link wrote.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
    }
    // Bytes arriving within ms, returning early once want bytes are there.
    QByteArray read(int ms, int want = 1 << 20) const
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (out.size() < want && t.elapsed() < ms) {
            pollfd p{master, POLLIN, 0};
            // The timeout is at least 1, because elapsed time can pass ms between the loop test
            // and here, and a negative timeout would make poll wait forever.
            if (poll(&p, 1, int(qMax<qint64>(1, ms - t.elapsed()))) <= 0)
                continue;
            char buf[256];
            // Up to 256 bytes come per read, so the result can run past want when more is waiting.
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
        }
        return out;
    }
    // The whole buffer must go out in one write call, or the current test fails.
    void write(const QByteArray &b) const { QCOMPARE(::write(master, b.constData(), size_t(b.size())), ssize_t(b.size())); }
    // Reads the output speed from the slave's settings; a speed the link sets through the same
    // terminal path shows up here.
    speed_t speed() const
    {
        termios t{};
        tcgetattr(slave, &t);
        return cfgetospeed(&t);
    }
};

// Opened once in main and shared by every test, so bytes left unread in a line carry over into the
// next test.
Pty g232, g422, g485;

// A link object on a thread of its own, as the protocol object runs it.
template <class Link>
struct LinkThread {
    QThread thread;
    Link *link;
    template <class Init>
    LinkThread(Link *l, Init init) : link(l)
    {
        link->moveToThread(&thread);
        // The link lives in the thread by now, so init runs there and not in the test thread.
        QObject::connect(&thread, &QThread::started, link, init);
        QObject::connect(&thread, &QThread::finished, link, &QObject::deleteLater);
        thread.start();
    }
    template <class F>
    void call(F f)
    {
        // Blocks the test thread until f has run on the link's thread, so the link's slots run in
        // their own thread and the next line of the test sees their effect.
        QMetaObject::invokeMethod(link, f, Qt::BlockingQueuedConnection);
    }
    ~LinkThread()
    {
        // Quits and waits, so the link's thread has stopped before any object declared earlier in
        // the test goes away.
        thread.quit();
        thread.wait();
    }
};

// Makes one camera the whole device list and the current camera, and sets the global protocol and
// connect status to match.
struct CurrentCamera {
    CamDevice cam{0};
    CurrentCamera(int addr, int uartType, int protocol, int status)
    {
        cam.info.camAddr = uint8_t(addr);
        cam.info.uartType = uartType;
        cam.info.protocol = protocol;
        gCamDeviceList = {&cam};
        gCurrentCam = &cam;
        gCurrentProtocol = protocol;
        gCurrenConnectStatus = status;
    }
    ~CurrentCamera()
    {
        // Clears the globals before cam is destroyed with this object, so nothing keeps pointing
        // at it; the protocol and status keep their last values.
        gCurrentCam = nullptr;
        gCamDeviceList.clear();
    }
};

}  // namespace

class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void frameGoesToChosenLine();
    void baudRateChangesSecondLineOnly();
    void serialFilter_data();
    void serialFilter();
    void rs232Replies();
    void rs422UnreadRepliesDiscarded();
    void udpFilter_data();
    void udpFilter();
    void searchAnswers_data();
    void searchAnswers();
    void udpReceiveRules();
    void udpSearchAnswers();
    void unassignedAddressSendsNothing();
};

void TestLinks::frameGoesToChosenLine()
{
    QUdpSocket camera;
    // Port 0 lets the system pick a free loopback port, which becomes the camera's UDP port below.
    QVERIFY(camera.bind(QHostAddress(QHostAddress::LocalHost), 0));
    PTZProtocol p;
    CurrentCamera cc(3, 0, PROTOCOL_VISCA, CONNECT_IDLE);
    cc.cam.setCameraIPString(QStringLiteral("127.0.0.1"));
    cc.cam.info.port = camera.localPort();
    const QByteArray home = hex("83 01 06 04 FF");
    // Indexed by uartType: 0 is the RS-232 line, 1 is RS-422 and 2 is RS-485.
    const Pty *lines[3] = {&g232, &g422, &g485};
    for (int uart = 0; uart < 3; ++uart) {
        cc.cam.info.uartType = uart;
        p.ptzCtlCmd(CTL_HOME);
        // Waits up to 3 s but returns as soon as the five bytes of home have arrived.
        QCOMPARE(lines[uart]->read(3000, home.size()), home);
        for (int other = 0; other < 3; ++other)
            if (other != uart)
                QCOMPARE(lines[other]->read(50), QByteArray());
    }
    // uartType 3: no line at all. A later frame on RS-232 shows the link had time to write.
    cc.cam.info.uartType = 3;
    p.ptzCtlCmd(CTL_HOME);
    cc.cam.info.uartType = 0;
    p.ptzCtlCmd(CTL_POWER_ON);
    // Only the power-on frame arrives, so the earlier home frame for uartType 3 went out on no
    // line.
    QCOMPARE(g232.read(2000, 6), hex("83 01 04 00 02 FF"));
    for (const Pty *l : lines)
        QCOMPARE(l->read(100), QByteArray());

    // Auxiliary frames of an IP camera take the RS-422/485 link; commands take UDP.
    gCurrentProtocol = PROTOCOL_VISCA_IP;
    // uartType 1 sends the auxiliary frame out on the RS-422 line.
    cc.cam.info.uartType = 1;
    p.ptzCtlCmd(CTL_AUX_AXIS1_PLUS);
    QCOMPARE(g422.read(2000, 9), hex("44 2A 01 00 FF 7F 7F 96 6B"));
    p.ptzCtlCmd(CTL_POWER_ON);
    // Spins the event loop for up to 3 s until the datagram lands.
    QTRY_VERIFY_WITH_TIMEOUT(camera.hasPendingDatagrams(), 3000);
    // An eight-byte header comes before the command bytes in the datagram.
    QCOMPARE(camera.receiveDatagram().data(), hex("01 00 00 06 00 00 00 01 81 01 04 00 02 FF"));
    // Neither of the other lines carried the command.
    QCOMPARE(g232.read(50) + g485.read(50), QByteArray());
}

void TestLinks::baudRateChangesSecondLineOnly()
{
    PTZProtocol p;
    // uartType 2 puts this camera on the RS-485 line.
    CurrentCamera cc(1, 2, PROTOCOL_VISCA, CONNECT_IDLE);
    p.ptzCtlCmd(CTL_HOME);  // once the line has this frame it is open and set up
    QCOMPARE(g485.read(3000, 5), hex("81 01 06 04 FF"));
    QCOMPARE(g422.speed(), speed_t(B9600));
    QCOMPARE(g485.speed(), speed_t(B9600));
    // Only g485, the line this camera uses, takes the new rate, and g422 keeps 9600.
    emit p.signal_setbaudrate(19200);
    QTRY_COMPARE_WITH_TIMEOUT(g485.speed(), speed_t(B19200), 3000);
    QCOMPARE(g422.speed(), speed_t(B9600));
}

void TestLinks::serialFilter_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("passed");
    // Each row gives the bytes read from the line, the camera address and what the filter lets
    // through, where an empty array means nothing.
    QTest::addRow("mode reply") << hex("90 50 02 FF") << 1 << hex("90 50 02 FF");
    QTest::addRow("value reply whole") << hex("90 50 00 00 07 0F FF") << 1 << hex("90 50 00 00 07 0F FF");
    // All three messages arrive in one read, and no reply is passed on.
    QTest::addRow("ack+completion+reply") << hex("90 41 FF 90 51 FF 90 50 03 FF") << 1 << QByteArray();
    // Here the second message lacks its FF, and the four bytes at the end are passed on.
    QTest::addRow("ack then reply") << hex("90 41 FF 90 51 90 50 03 FF") << 1 << hex("90 50 03 FF");
    // A reply starting A0 is dropped for address 1 but passed for address 2 in the next row.
    QTest::addRow("other camera") << hex("A0 50 02 FF") << 1 << QByteArray();
    QTest::addRow("camera 2") << hex("A0 50 02 FF") << 2 << hex("A0 50 02 FF");
    QTest::addRow("ack") << hex("90 41 FF") << 1 << QByteArray();
    QTest::addRow("completion 4 bytes") << hex("90 51 FF FF") << 1 << QByteArray();
    QTest::addRow("six bytes") << hex("90 41 FF 90 51 FF") << 1 << QByteArray();
}

void TestLinks::serialFilter()
{
    QFETCH(QByteArray, read);
    QFETCH(int, addr);
    QFETCH(QByteArray, passed);
    // value_or turns "no reply" into an empty array, so the rows that expect nothing compare
    // equal.
    QCOMPARE(serialInquiryReply(read, addr).value_or(QByteArray()), passed);
}

void TestLinks::rs232Replies()
{
    CurrentCamera cc(1, 0, PROTOCOL_VISCA, CONNECT_CONNECTING);
    // got is declared before lt, so the link thread has stopped before got goes away, and no late
    // signal can reach a destroyed list.
    QList<QByteArray> got;
    auto *link = new RS232Port(9600);
    // The lambda has this as its context, so it runs in the test thread and appends in order.
    connect(link, &RS232Port::signal_Rs232QuiryStateRev, this, [&got](QByteArray b) { got << b; });
    LinkThread<RS232Port> lt(link, &RS232Port::slot_rs232Init);
    lt.call([link]() { link->slot_writeFrame(hex("81 09 04 38 FF")); });
    QCOMPARE(g232.read(3000, 5), hex("81 09 04 38 FF"));
    g232.write(hex("90 50 02 FF"));
    // A single reply written by the camera comes back unchanged while the status is connecting.
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 3000);
    QCOMPARE(got[0], hex("90 50 02 FF"));
    // The status is still connecting, yet the later count of one shows this burst yields nothing.
    g232.write(hex("90 41 FF 90 51 FF 90 50 03 FF"));
    QTest::qWait(150);
    // Idle: read and dropped.
    gCurrenConnectStatus = CONNECT_IDLE;
    g232.write(hex("90 50 03 FF"));
    QTest::qWait(150);
    QCOMPARE(got.size(), 1);
    // got[1] is exactly the new reply, so the reply written while idle was consumed and not
    // carried over.
    gCurrenConnectStatus = CONNECT_CONNECTED;
    g232.write(hex("90 50 00 00 01 02 FF"));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 3000);
    QCOMPARE(got[1], hex("90 50 00 00 01 02 FF"));
}

void TestLinks::rs422UnreadRepliesDiscarded()
{
    CurrentCamera cc(1, 1, PROTOCOL_VISCA, CONNECT_CONNECTED);
    QList<QByteArray> got;
    auto *link = new RS422Port(9600);
    connect(link, &RS422Port::signal_Rs422QuiryStateRev, this, [&got](QByteArray b) { got << b; });
    LinkThread<RS422Port> lt(link, &RS422Port::slot_rs422Init);
    // The flushed write throws away bytes waiting on the line before it sends.
    lt.call([link]() { link->slot_writeFrameFlushed(hex("81 01 06 04 FF")); });
    QCOMPARE(g422.read(3000, 5), hex("81 01 06 04 FF"));
    // Connected, not connecting: the reply stays unread in the line.
    g422.write(hex("90 50 02 FF"));
    QTest::qWait(200);
    // While connected, the reply is not passed on.
    QVERIFY(got.isEmpty());
    gCurrenConnectStatus = CONNECT_CONNECTING;
    // The next frame on the line first throws the stale reply away.
    lt.call([link]() { link->slot_writeFrameFlushed(hex("81 09 04 39 FF")); });
    QCOMPARE(g422.read(3000, 5), hex("81 09 04 39 FF"));
    // got[0] holds 03 and not the stale 02, so the flush removed the earlier reply.
    g422.write(hex("90 50 03 FF"));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 3000);
    QCOMPARE(got[0], hex("90 50 03 FF"));
    // The same reply on the second line is not read for a camera on the first.
    g485.write(hex("90 50 00 FF"));
    QTest::qWait(150);
    QCOMPARE(got.size(), 1);
    // Flush the second line's buffer for the next tests.
    cc.cam.info.uartType = 2;
    lt.call([link]() { link->slot_writeFrameFlushed(hex("81 01 06 04 FF")); });
    QCOMPARE(g485.read(3000, 5), hex("81 01 06 04 FF"));
}

void TestLinks::udpFilter_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QByteArray>("passed");
    // The eight-byte header is stripped and the four-byte reply is passed on.
    QTest::addRow("header + reply") << hex("01 11 00 04 00 00 00 05 90 50 02 FF") << hex("90 50 02 FF");
    QTest::addRow("bare reply") << hex("90 50 02 FF") << hex("90 50 02 FF");
    QTest::addRow("bare value reply") << hex("90 50 00 00 07 0F FF") << hex("90 50 00 00 07 0F FF");
    // After the header only an ack remains, and nothing passes.
    QTest::addRow("header + ack") << hex("01 11 00 03 00 00 00 05 90 41 FF") << QByteArray();
    QTest::addRow("bare completion") << hex("90 51 FF 00") << QByteArray();
}

void TestLinks::udpFilter()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QByteArray, passed);
    QCOMPARE(udpInquiryReply(buffer).value_or(QByteArray()), passed);
}

void TestLinks::searchAnswers_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("ips");
    // Answers begin with 0x02 and end with 0x03, and fields end with 0xFF; only IPADR values are
    // collected.
    const QByteArray a1 = QByteArray("\x02MAC:1\xffIPADR:127.0.0.5\xffMASK:255.0.0.0\xff\x03");
    const QByteArray a2 = QByteArray("\x02MAC:2\xffIPADR:127.0.0.6\xff\x03");
    QTest::addRow("one") << a1 << QStringList{QStringLiteral("127.0.0.5")};
    QTest::addRow("two in order") << a1 + a2 << QStringList{QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
    // An IPADR field that comes before any 0x02 is skipped.
    QTest::addRow("marker before start ignored")
        << QByteArray("IPADR:127.0.0.9\xff") + a2 << QStringList{QStringLiteral("127.0.0.6")};
    QTest::addRow("no start") << QByteArray("IPADR:127.0.0.9\xff") << QStringList{};
    // With no 0xFF after it, the value runs to the end of the buffer, and the marker is still
    // found inside "MACIPADR".
    QTest::addRow("to end of data") << QByteArray("\x02MACIPADR:127.0.0.7") << QStringList{QStringLiteral("127.0.0.7")};
    // The 24-character value is cut to its first 20 characters.
    QTest::addRow("cut to 20") << QByteArray("\x02MAC IPADR:123456789012345678901234\xff")
                               << QStringList{QStringLiteral("12345678901234567890")};
}

void TestLinks::searchAnswers()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, ips);
    QCOMPARE(searchAnswerAddresses(buffer), ips);
}

void TestLinks::udpReceiveRules()
{
    CurrentCamera cc(1, 0, PROTOCOL_VISCA_IP_SEQ, CONNECT_CONNECTED);
    QList<QByteArray> got;
    auto *link = new UdpPortObj(0);
    connect(link, &UdpPortObj::signal_udpQuiryStateRev, this, [&got](QByteArray b) { got << b; });
    LinkThread<UdpPortObj> lt(link, &UdpPortObj::slot_udpSocketConnectInit);
    // boundPort becomes non-zero once the init slot has bound the socket; it is read from the test
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT(link->boundPort() != 0, 3000);
    QUdpSocket camera;
    QVERIFY(camera.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QHostAddress lo(QHostAddress::LocalHost);
    // The 60 ms pause after each datagram lets the link handle it before the next one is sent.
    auto send = [&](const char *h) {
        camera.writeDatagram(hex(h), lo, link->boundPort());
        QTest::qWait(60);
    };
    // Sending: one datagram with the bytes handed over.
    lt.call([link, &camera]() { link->slot_sendDatagram(QStringLiteral("127.0.0.1"), camera.localPort(), hex("81 01 06 04 FF")); });
    QTRY_VERIFY_WITH_TIMEOUT(camera.hasPendingDatagrams(), 3000);
    QCOMPARE(camera.receiveDatagram().data(), hex("81 01 06 04 FF"));

    send("01 11 00 04 00 00 00 05 90 50 02 FF");
    send("90 50 02 FF");
    send("01 11 00 03 00 00 00 05 90 41 FF");
    // The first two datagrams yield replies and the ack yields none, so two replies are expected.
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 3000);
    QCOMPARE(got, (QList<QByteArray>{hex("90 50 02 FF"), hex("90 50 02 FF")}));
    // Under four bytes the data waits for the next datagram.
    send("90 50");
    send("03 FF");
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 3000);
    // The two short datagrams are joined into one reply.
    QCOMPARE(got[2], hex("90 50 03 FF"));
    // Idle: read and dropped.
    gCurrenConnectStatus = CONNECT_IDLE;
    send("90 50 04 FF");
    gCurrenConnectStatus = CONNECT_CONNECTING;
    send("90 50 05 FF");
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 4, 3000);
    // got[3] is the 05 reply, so the 04 reply sent while idle was dropped.
    QCOMPARE(got[3], hex("90 50 05 FF"));
    // A serial protocol leaves datagrams in the socket; they are read with the next one.
    gCurrentProtocol = PROTOCOL_VISCA;
    send("90 50 06 FF");
    // Checked right after the 60 ms wait in send, with no retry, so this proves nothing was
    // emitted yet.
    QCOMPARE(got.size(), 4);
    gCurrentProtocol = PROTOCOL_VISCA_IP;
    send("90 50 07 FF");
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 5, 3000);
    // The datagram left waiting and the new one come out together as one eight-byte emission.
    QCOMPARE(got[4], hex("90 50 06 FF 90 50 07 FF"));
}

void TestLinks::udpSearchAnswers()
{
    CurrentCamera cc(1, 0, PROTOCOL_VISCA_IP, CONNECT_SEARCHING);
    QList<QStringList> got;
    auto *link = new UdpPortObj(0);
    connect(link, &UdpPortObj::signal_udpConnectSearchingState, this,
            [&got](QString port, QString ip) { got << QStringList{port, ip}; });
    LinkThread<UdpPortObj> lt(link, &UdpPortObj::slot_udpSocketConnectInit);
    QTRY_VERIFY_WITH_TIMEOUT(link->boundPort() != 0, 3000);
    QUdpSocket camera;
    QVERIFY(camera.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString port = QString::number(camera.localPort());
    // The IPADR before the first 0x02 is ignored, and the two answer blocks give two results.
    camera.writeDatagram(QByteArray("IPADR:127.0.0.4\xff\x02MAC:1\xffIPADR:127.0.0.5\xff\x03\x02MAC:2\xffIPADR:127.0.0.6\xff\x03"),
                         QHostAddress(QHostAddress::LocalHost), link->boundPort());
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, 3000);
    // The port is the camera socket's own, as a decimal string.
    QCOMPARE(got[0], (QStringList{port, QStringLiteral("127.0.0.5")}));
    QCOMPARE(got[1], (QStringList{port, QStringLiteral("127.0.0.6")}));
}

int main(int argc, char **argv)
{
    // The lines must exist before makeTestBoard writes their paths into the board file.
    g232.open();
    g422.open();
    g485.open();
    // Runs before initGlobals and the tests, since the board configuration is cached on first
    // read.
    makeTestBoard({{QStringLiteral("rs232"), g232.path},
                   {QStringLiteral("rs422"), g422.path},
                   {QStringLiteral("rs485"), g485.path}});
    QCoreApplication app(argc, argv);
    initGlobals();
    TestLinks t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_links.moc"

void TestLinks::unassignedAddressSendsNothing()
{
    // Listening on every local address, so a datagram sent to 0.0.0.0 would show up here.
    QUdpSocket camera;
    // The socket is bound on every IPv4 address.
    QVERIFY(camera.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    PTZProtocol p;
    CurrentCamera cc(1, 0, PROTOCOL_VISCA_IP, CONNECT_IDLE);
    cc.cam.info.port = camera.localPort();
    // A new camera's address reads as 0.0.0.0.
    QCOMPARE(cc.cam.getCameraIPString(), QStringLiteral("0.0.0.0"));
    // Sent while the address is unassigned.
    p.ptzCtlCmd(CTL_POWER_ON);
    cc.cam.setCameraIPString(QStringLiteral("127.0.0.1"));
    p.ptzCtlCmd(CTL_POWER_OFF);
    QTRY_VERIFY_WITH_TIMEOUT(camera.hasPendingDatagrams(), 3000);
    QVERIFY(camera.receiveDatagram().data().endsWith(hex("81 01 04 00 03 FF")));  // power off, not on
    // After the pause no second datagram has arrived, so the power-on was never sent.
    QTest::qWait(100);
    QVERIFY(!camera.hasPendingDatagrams());
}
