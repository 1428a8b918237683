/*
 * Checks CamDevice's per-slot defaults, how dotted IP text becomes the four address bytes, the two
 * reset calls, the preset gate and store, and the hex-text-to-bytes helper for custom commands.
 * Each test builds its own CamDevice from a zero-based camera index. The preset gate also reads
 * the global current camera and connection status, so init clears both before every test function.
 */
#include "camdevice.h"
#include "globals.h"

#include <QtTest>

class TestCamDevice : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function. presetGate points gCurrentCam at a local device
    // and sets the status to connected. Without this reset, a later test would start with that
    // status and a pointer to a destroyed object.
    void init()
    {
        gCurrentCam = nullptr;
        gCurrenConnectStatus = CONNECT_IDLE;
    }

    void defaults()
    {
        // The constructor index is zero-based but the name is one-based: index 0 gives Cam 1 and
        // index 3 gives Cam 4, while camId keeps the raw 3.
        CamDevice first(0), fourth(3);
        QCOMPARE(first.info.name, QStringLiteral("Cam 1"));
        QCOMPARE(fourth.info.name, QStringLiteral("Cam 4"));
        QCOMPARE(int(fourth.info.camId), 3);
        QCOMPARE(int(first.info.port), 52381);
        QCOMPARE(first.info.baudRate, 9600u);
        QCOMPARE(int(first.info.camAddr), 1);
        QCOMPARE(first.getCamProtocolType(), int(PROTOCOL_VISCA_IP_SEQ));
        QCOMPARE(first.info.camType, QStringLiteral("None"));
        QCOMPARE(first.info.userName, QStringLiteral("admin"));
        QCOMPARE(first.info.password, QStringLiteral("nbvxq"));
        QCOMPARE(first.ipString, QStringLiteral("0.0.0.0"));
        QCOMPARE(int(first.presetNumber), 1);
        // There are 101 snapshots, indices 0 to 100, the same range presetAllowed accepts below.
        QCOMPARE(first.presetStates.size(), 101);
        // s is a local copy taken from getCameraStateInfo, so these checks do not read info.state
        // directly.
        const Cam_StateInfo s = first.getCameraStateInfo();
        QCOMPARE(s.irisIndex, 5);
        QCOMPARE(s.shutterIndex, 6);
        QCOMPARE(int(s.bGain), 110);
        QCOMPARE(int(s.rGain), 110);
        QCOMPARE(s.gamma, 15);
        QCOMPARE(s.focusPosition, 8000);
        QCOMPARE(int(s.value7E0446), 107);
        QCOMPARE(int(s.panValue), 127);
        QCOMPARE(int(s.tiltSpeedLevel), 12);
        QCOMPARE(s.hue, 7);
        QCOMPARE(int(s.saturation), 7);
    }

    // Each row starts the address bytes from a known pattern, so bytes that were written can be
    // told from bytes left alone; the 9s mark untouched positions.
    void ipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> zero{0, 0, 0, 0}, mixed{9, 9, 9, 9};
        QTest::newRow("four parts") << "10.1.2.3" << zero << QList<int>{10, 1, 2, 3};
        // Each part is kept in a uint8_t, so only its low byte survives: 300 becomes 300 - 256 =
        // 44, and 257 becomes 1.
        QTest::newRow("low byte kept") << "300.1.2.257" << zero << QList<int>{44, 1, 2, 1};
        // With two dots, only bytes 0 and 1 change; the third part, 30, is not written and byte 2
        // keeps its 9.
        QTest::newRow("two dots fill two bytes") << "10.20.30" << mixed << QList<int>{10, 20, 9, 9};
        QTest::newRow("no dot changes nothing") << "1234" << mixed << QList<int>{9, 9, 9, 9};
        QTest::newRow("non-number part is 0") << "10.x.2.y" << mixed << QList<int>{10, 0, 2, 0};
        QTest::newRow("empty parts are 0") << "..." << mixed << QList<int>{0, 0, 0, 0};
    }
    void ipText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, start);
        QFETCH(QList<int>, expected);
        CamDevice d(0);
        for (int i = 0; i < 4; ++i)
            d.info.ipAddr[i] = uint8_t(start[i]);
        // The text is kept exactly as given, whatever it parses to, so the getter returns the
        // input even for rows such as 1234 that change no byte.
        d.setCameraIPString(text);
        QCOMPARE(d.getCameraIPString(), text);
        QList<int> got;
        for (uint8_t b : d.info.ipAddr)
            got << b;
        QCOMPARE(got, expected);
    }

    void resets()
    {
        CamDevice d(2);
        d.info.state.gamma = 3;
        d.info.port = 1;
        // Both the gamma and the port changes above must be undone, so cameraInit resets the state
        // block and the connection fields alike.
        d.cameraInit();
        QCOMPARE(d.info.name, QStringLiteral("Cam 2"));  // camId itself, not camId + 1
        QCOMPARE(int(d.info.camId), 2);
        QCOMPARE(d.info.state.gamma, 15);
        QCOMPARE(int(d.info.port), 52381);
        // deviceInit renames the device without touching camId, so afterwards the name and camId
        // can disagree.
        d.deviceInit(7);
        QCOMPARE(d.info.name, QStringLiteral("Cam 7"));
        QCOMPARE(int(d.info.camId), 2);
    }

    // presetAllowed needs three things together: this device is gCurrentCam, the global status is
    // CONNECT_CONNECTED, and the index lies in 0 to 100.
    void presetGate()
    {
        CamDevice d(0);
        QVERIFY(!d.presetAllowed(1));  // not current, not connected
        gCurrentCam = &d;
        QVERIFY(!d.presetAllowed(1));  // current but idle
        gCurrenConnectStatus = CONNECT_CONNECTED;
        QVERIFY(d.presetAllowed(0));
        QVERIFY(d.presetAllowed(100));
        QVERIFY(!d.presetAllowed(101));
        QVERIFY(!d.presetAllowed(-1));

        d.info.state.gamma = 2;
        // A reserved byte is set so the comparison shows storePresetState copies the whole state,
        // not only the named fields.
        d.info.state.reserved[3] = 0x5A;
        d.storePresetState(100);
        QCOMPARE(d.presetStates[100], d.info.state);
        QCOMPARE(int(d.presetStates[100].reserved[3]), 0x5A);
        d.storePresetState(101);  // out of range: nothing happens
        QCOMPARE(d.presetStates.size(), 101);
        // Slot 99 was never stored, so it still differs from the live state, whose gamma is now 2.
        QVERIFY(d.presetStates[99] != d.info.state);
    }

    // The text is read as hex pairs, and an odd trailing digit becomes a byte of its own: 81010
    // gives 81 01 00, and 8F1 gives 8F 01.
    void customCommand()
    {
        QCOMPARE(customCommandBytes(QStringLiteral("8101040B02FF")), QByteArray::fromHex("8101040B02FF"));
        QCOMPARE(customCommandBytes(QStringLiteral("81010")), QByteArray::fromHex("810100"));
        QCOMPARE(customCommandBytes(QStringLiteral("8F1")), QByteArray::fromHex("8F01"));
    }
};

// This builds a QCoreApplication-only main, since none of these checks needs widgets.
QTEST_GUILESS_MAIN(TestCamDevice)
#include "tst_camdevice.moc"
