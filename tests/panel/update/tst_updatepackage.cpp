// Package recognition, MCU firmware frames and the start-script edit.
#include "updatepackage.h"

#include <QtTest>

namespace {
// Reads bytes 1 and 2 as a little-endian length, for example 06 04 gives 0x0406 = 1030.
int frameLength(const QByteArray &f)
{
    return uchar(f[1]) | (uchar(f[2]) << 8);
}
// Checksum is the low eight bits of the sum of the first n bytes.
uchar sum(const QByteArray &f, int n)
{
    uint s = 0;
    for (int i = 0; i < n; ++i)
        s += uchar(f[i]);
    return uchar(s);
}
}  // namespace

class TestUpdatePackage : public QObject
{
    Q_OBJECT
private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        using K = update::PackageKind;
        // The expected results show a case-sensitive "vorel" anywhere in the name, together with
        // ".pk" anywhere, marks software ("my.pkg-vorel" qualifies). "RCPConfigs" with ".pk" marks
        // settings, and software wins when both words appear.
        QTest::newRow("software") << "vorel-2.1.pk" << int(K::Software);
        QTest::newRow("software, .pk inside") << "my.pkg-vorel" << int(K::Software);
        QTest::newRow("capitals only") << "VOREL.pk" << int(K::None);
        QTest::newRow("no .pk") << "vorel.tar" << int(K::None);
        QTest::newRow("settings") << "RCPConfigs.pk" << int(K::Settings);
        QTest::newRow("settings, lower case") << "rcpconfigs.pk" << int(K::None);
        QTest::newRow("both words") << "vorel-RCPConfigs.pk" << int(K::Software);
        QTest::newRow("dot") << "." << int(K::None);
    }
    void classify()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(update::classifyEntry(name)), kind);
    }

    void firstMatchDecides()
    {
        // The first entry that classifies decides. "AVOREL.pk" does not match because of its
        // capitals, so "RCPConfigs.pk" wins over the later "vorel.pk".
        const auto c = update::firstPackage({".", "..", "AVOREL.pk", "RCPConfigs.pk", "vorel.pk"});
        QCOMPARE(int(c.kind), int(update::PackageKind::Settings));
        QCOMPARE(c.name, QStringLiteral("RCPConfigs.pk"));
        QCOMPARE(int(update::firstPackage({".", "..", "notes.txt"}).kind), int(update::PackageKind::None));
    }

    void controlFrames()
    {
        // The start frame is 5A, length 08 00, then 01 80 01, a checksum over those six bytes
        // (0x5a+8+0+1+0x80+1 = 228 = e4), and DD.
        QCOMPARE(update::mcuStartFrame().toHex(), QByteArray("5a0800018001") + QByteArray::number(0x5a + 8 + 1 + 0x80 + 1, 16) + "dd");
        const QByteArray end = update::mcuEndFrame();
        // The end frame differs from the start frame only in its sixth byte, 02.
        QCOMPARE(end.left(6).toHex(), QByteArray("5a0800018002"));
        QCOMPARE(uchar(end[6]), sum(end, 6));
        QCOMPARE(uchar(end[7]), uchar(0xDD));
    }

    void dataFrames_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<QList<int>>("lengths");
        // Each frame carries up to 1024 image bytes plus 6 bytes of framing (5A, a two-byte
        // length, 81, then checksum and DD). So 2048 bytes give two 1030-byte frames, 2049 add a
        // 7-byte frame holding one byte, and an empty image gives no frames.
        QTest::newRow("2048") << 2048 << QList<int>{1030, 1030};
        QTest::newRow("2049") << 2049 << QList<int>{1030, 1030, 7};
        QTest::newRow("1") << 1 << QList<int>{7};
        QTest::newRow("empty") << 0 << QList<int>{};
    }
    void dataFrames()
    {
        QFETCH(int, imageSize);
        QFETCH(QList<int>, lengths);
        QByteArray image(imageSize, 0);
        for (int i = 0; i < imageSize; ++i)
            image[i] = char(i * 7 + 3);
        const QList<QByteArray> frames = update::mcuDataFrames(image);
        QCOMPARE(frames.size(), lengths.size());
        QByteArray joined;
        for (int i = 0; i < frames.size(); ++i) {
            const QByteArray &f = frames[i];
            QCOMPARE(f.size(), lengths[i]);
            QCOMPARE(frameLength(f), lengths[i]);
            QCOMPARE(uchar(f[0]), uchar(0x5A));
            QCOMPARE(uchar(f[3]), uchar(0x81));
            QCOMPARE(uchar(f[f.size() - 2]), sum(f, f.size() - 2));
            QCOMPARE(uchar(f[f.size() - 1]), uchar(0xDD));
            // The payload is everything between the 4-byte header and the 2-byte trailer. Joined
            // in order, the payloads must rebuild the image.
            joined += f.mid(4, f.size() - 6);
        }
        QCOMPARE(joined, image);
    }

    void startScriptLine()
    {
        const QString script = "#!/bin/sh\ncd /\n        /oem/usr/bin/VORELV2 &\nexit 0\n";
        bool changed = false;
        // The web service line goes right after the panel line with a fixed eight-space indent,
        // and changed reports whether anything was inserted.
        const QString once = update::withWebServiceLine(script, &changed);
        QVERIFY(changed);
        QCOMPARE(once, QStringLiteral("#!/bin/sh\ncd /\n        /oem/usr/bin/VORELV2 &\n"
                                      "        /oem/usr/bin/vorelv3-web &\nexit 0\n"));
        // A second pass finds the line already present and leaves the script unchanged.
        QCOMPARE(update::withWebServiceLine(once, &changed), once);
        QVERIFY(!changed);
        // Panel line last, without a final newline.
        QCOMPARE(update::withWebServiceLine("/oem/usr/bin/VORELV2 &", &changed),
                 QStringLiteral("/oem/usr/bin/VORELV2 &\n        /oem/usr/bin/vorelv3-web &\n"));
        // No panel line: nothing to attach the web service to.
        QCOMPARE(update::withWebServiceLine("#!/bin/sh\n", &changed), QStringLiteral("#!/bin/sh\n"));
        QVERIFY(!changed);
    }
};

// Runs with no application object at all; only pure functions are tested.
QTEST_APPLESS_MAIN(TestUpdatePackage)
#include "tst_updatepackage.moc"
