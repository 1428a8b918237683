// Frame assembly and decoding of the MCU link, fed byte streams by hand.
#include "globals.h"
#include "knobport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// The MCU's input frame with a correct checksum.
QByteArray input(uint8_t k1, uint8_t k2, uint8_t key)
{
    return mcu::inputFrame(k1, k2, key);
}

QString describe(const mcu::Event &e)
{
    // Indexed by the event kind, so the text reads "kind:value", for example "up1:2".
    static const char *names[] = {"none", "up1", "down1", "up2", "down2", "enter1", "enter2", "version", "ack"};
    return QStringLiteral("%1:%2").arg(QLatin1String(names[int(e.kind)])).arg(e.value);
}

// Every event the assembler yields for the chunks, in order.
QStringList feed(const QList<QByteArray> &chunks)
{
    mcu::FrameAssembler a;
    QStringList out;
    for (const QByteArray &c : chunks) {
        a.append(c);
        for (QByteArray f = a.next(); !f.isEmpty(); f = a.next())
            out << describe(mcu::decodeFrame(f));
    }
    return out;
}

}  // namespace

class TestMcuFrames : public QObject
{
    Q_OBJECT
private slots:
    void checksumAndLayout()
    {
        // The frame from the wire: 00 0A 00 00 01 42 00 00 cs DD.
        const QByteArray f = input(0x42, 0, 0);
        QCOMPARE(f.left(8), hex("000a000001420000"));
        // The checksum covers the eight bytes in front of it.
        QCOMPARE(uint8_t(f[8]), mcuCheckSum(reinterpret_cast<const uchar *>(f.constData()), 8));
        QCOMPARE(uint8_t(f[9]), uint8_t(0xDD));
        QVERIFY(mcu::isValidFrame(f));
        // Update frames towards the MCU.
        QCOMPARE(mcu::buildFrame(0x5A, 0x01, hex("8001")).toHex(), QByteArray("5a0800018001") + QByteArray::number((0x5A + 8 + 1 + 0x80 + 1) & 0xFF, 16) + "dd");
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("event");
        QTest::newRow("knob1 up 2") << input(0x42, 0, 0) << "up1:2";
        // The rows show the high nibble giving the direction (4 is up, 8 is down) and the count
        // capped at 2, so 3 reads as 2.
        QTest::newRow("knob1 down 3 capped") << input(0x83, 0, 0) << "down1:2";
        QTest::newRow("knob1 up 1") << input(0x41, 0, 0) << "up1:1";
        QTest::newRow("knob1 up 0 detents") << input(0x40, 0, 0) << "up1:0";
        QTest::newRow("knob2 down 1") << input(0, 0x81, 0) << "down2:1";
        QTest::newRow("knob1 wins over knob2") << input(0x41, 0x81, 0) << "up1:1";
        QTest::newRow("bad direction nibble") << input(0x22, 0, 0) << "none:0";
        QTest::newRow("key 1") << input(0, 0, 1) << "enter1:0";
        QTest::newRow("key 5") << input(0, 0, 5) << "enter2:0";
        QTest::newRow("key 0") << input(0, 0, 0) << "none:0";
        // The value is the raw byte 0x21, which is 33.
        QTest::newRow("version") << mcu::versionFrame(0x21) << "version:33";
        QTest::newRow("ack") << mcu::ackFrame(1) << "ack:1";
        QTest::newRow("unknown type") << mcu::buildFrame(0, 0, hex("0701")) << "none:0";
    }
    void decode()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, event);
        QCOMPARE(describe(mcu::decodeFrame(frame)), event);
    }

    void assembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events");
        const QByteArray a = input(0x41, 0, 0), b = input(0, 0x82, 0), v = mcu::versionFrame(0x15);
        QTest::newRow("split across reads") << QList<QByteArray>{a.left(3), a.mid(3, 4), a.mid(7)} << QStringList{"up1:1"};
        // Nine of the ten bytes yield nothing, and the bytes stay buffered.
        QTest::newRow("incomplete stays") << QList<QByteArray>{a.left(9)} << QStringList{};
        QTest::newRow("two in one read") << QList<QByteArray>{a + b} << QStringList{"up1:1", "down2:2"};
        QTest::newRow("garbage before") << QList<QByteArray>{hex("ff13370102") + a} << QStringList{"up1:1"};
        // A length under 6 is skipped and the frame behind it is still found.
        QTest::newRow("length below 6") << QList<QByteArray>{hex("0003000001") + a} << QStringList{"up1:1"};
        QTest::newRow("length 0") << QList<QByteArray>{hex("00000000") + b} << QStringList{"down2:2"};
        QTest::newRow("direction byte not 0") << QList<QByteArray>{hex("000a0007") + a} << QStringList{"up1:1"};
        QByteArray badSum = a;
        // The checksum is off by one, so that frame is dropped and b still comes through.
        badSum[8] = char(badSum[8] + 1);
        QTest::newRow("bad checksum then good") << QList<QByteArray>{badSum + b} << QStringList{"down2:2"};
        QByteArray badEnd = a;
        badEnd[9] = char(0xDE);
        QTest::newRow("bad end byte then good") << QList<QByteArray>{badEnd, b} << QStringList{"down2:2"};
        // A false header claiming 60 bytes must not hold back the frames after it.
        QTest::newRow("false long header") << QList<QByteArray>{hex("003c0000") + a, v} << QStringList{"up1:1", "version:21"};
        // Without its first two bytes, a is not seen as a frame.
        QTest::newRow("cut frame then whole") << QList<QByteArray>{a.mid(2) + b} << QStringList{"down2:2"};
        QTest::newRow("byte by byte") << [&] {
            QList<QByteArray> l;
            for (char c : a + v)
                l << QByteArray(1, c);
            return l;
        }() << QStringList{"up1:1", "version:21"};
    }
    void assembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        QCOMPARE(feed(chunks), events);
    }

    void noiseNeverGrowsTheBuffer()
    {
        mcu::FrameAssembler a;
        QByteArray noise;
        // A fixed byte pattern, so every run feeds the same noise.
        for (int i = 0; i < 4096; ++i)
            noise.append(char((i * 37 + 11) & 0xFF));
        a.append(noise);
        while (!a.next().isEmpty()) {
        }
        QVERIFY2(a.buffered() < mcu::kMaxFrameFromMcu, qPrintable(QString::number(a.buffered())));
        // After the noise, a valid frame is still found; the loop keeps the last frame returned.
        a.append(input(0x41, 0, 0));
        QByteArray f;
        for (QByteArray n = a.next(); !n.isEmpty(); n = a.next())
            f = n;
        QCOMPARE(describe(mcu::decodeFrame(f)), QStringLiteral("up1:1"));
    }

    void handleSetsVersionAndAck()
    {
        knobPort port(115200);
        QSignalSpy version(&port, &knobPort::signal_mcuRecVersion);
        // Called directly on this thread, and 0x21 gives the version "2.1".
        port.mcuUartDateHandle(mcu::versionFrame(0x21));
        QCOMPARE(gMcuVersion.get(), QStringLiteral("2.1"));
        QCOMPARE(version.count(), 1);
        gMcuRevUpdate = false;
        // Only ack 1 sets the update flag.
        port.mcuUartDateHandle(mcu::ackFrame(2));
        QVERIFY(!gMcuRevUpdate);
        port.mcuUartDateHandle(mcu::ackFrame(1));
        QVERIFY(gMcuRevUpdate);
    }
};

QTEST_GUILESS_MAIN(TestMcuFrames)
#include "tst_mcuframes.moc"
