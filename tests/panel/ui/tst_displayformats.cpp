/*
 * Table-driven tests of the displayformat conversions between camera record values and the text
 * shown on the panel. Each result depends on a CameraKind built from model, link and frame rate.
 * The *_data slots supply rows that the matching slot fetches. Most slots chain a value function
 * (gainValue, agcValue, gammaValue, nrValue) into its text function, so both steps are checked
 * together. The round-trip and unknown-value tests check that the *Field reverse functions map
 * each shown value back to its record field and give -1 for values outside the tables.
 */
#include "camdevice.h"
#include "displayformats.h"

#include <QtTest>

using namespace displayformat;

namespace {
// The two link strings used throughout; many rows differ only in link, because "ip" and "485"
// select different tables.
const QString kIp = QStringLiteral("ip");
const QString k485 = QStringLiteral("485");
// Only the shutter rows pass their own frame rate; every other row gets 29.97 fps.
CameraKind kind(const QString &m, const QString &link, const QString &fps = QStringLiteral("29.97 fps"))
{
    return CameraKind{m, link, fps};
}
}  // namespace

class TestDisplayFormats : public QObject
{
    Q_OBJECT
private slots:
    void iris_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("ip index 5") << kIp << 5 << "f/7.8";
        // Over ip, index 0 is still an f-number, while over serial index 0 reads "Close".
        QTest::newRow("ip index 0 is an f-number") << kIp << 0 << "f/18.0";
        QTest::newRow("ip last") << kIp << 14 << "f/1.6";
        QTest::newRow("serial index 5") << k485 << 5 << "f/6.8";
        QTest::newRow("serial index 0 closed") << k485 << 0 << "Close";
        QTest::newRow("serial index 4 one decimal") << k485 << 4 << "f/8.0";
        QTest::newRow("serial last") << k485 << 13 << "f/1.6";
        // Index 40 lies past the serial table, whose last entry is index 13, and must give that
        // last entry.
        QTest::newRow("serial beyond table: nearest") << k485 << 40 << "f/1.6";
    }
    void iris()
    {
        QFETCH(QString, link);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Every iris row uses QX80, so only the link varies.
        QCOMPARE(irisText(kind(model::kQX80, link), index), text);
    }

    void shutter_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("QX80 29.97 i6") << model::kQX80 << k485 << "29.97 fps" << 6 << "1/60";
        QTest::newRow("QX71 29.97 i6") << model::kQX71 << k485 << "29.97 fps" << 6 << "1/60";
        // QX80 and QX71 agree at index 6 (1/60) but part at index 8 (1/100 against 1/120).
        QTest::newRow("QX80 29.97 i8") << model::kQX80 << k485 << "29.97 fps" << 8 << "1/100";
        QTest::newRow("QX71 29.97 i8") << model::kQX71 << k485 << "29.97 fps" << 8 << "1/120";
        QTest::newRow("QX71 29.97 i9") << model::kQX71 << k485 << "29.97 fps" << 9 << "1/150";
        QTest::newRow("serial 50 fps i8") << model::kQX80 << k485 << "50 fps" << 8 << "1/100";
        QTest::newRow("serial 25 fps i2") << model::kQX71 << k485 << "25 fps" << 2 << "1/3";
        QTest::newRow("ip QX610e 59.94 i0") << model::kQX610e << kIp << "59.94 fps" << 0 << "1/10000";
        QTest::newRow("ip QX610e 59.94 last") << model::kQX610e << kIp << "59.94 fps" << 21 << "1/1";
        QTest::newRow("ip QX610e 25 i4") << model::kQX610e << kIp << "25 fps" << 4 << "1/1750";
        // Over ip the frame rate changes the text at the same index: QX82 index 3 gives 1/6 at 50
        // fps and 1/8 at 60 fps.
        QTest::newRow("ip QX82 50 i3") << model::kQX82 << kIp << "50 fps" << 3 << "1/6";
        QTest::newRow("ip QX82 60 i3") << model::kQX82 << kIp << "60 fps" << 3 << "1/8";
        // QX82 over serial gives the same 1/100 at index 8 as the QX80 rows.
        QTest::newRow("serial QX82 60 i8 table1") << model::kQX82 << k485 << "60 fps" << 8 << "1/100";
    }
    void shutter()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(QString, fps);
        QFETCH(int, index);
        QFETCH(QString, text);
        QCOMPARE(shutterText(kind(model, link, fps), index), text);
    }

    void gain_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<float>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("QX80 level 4") << model::kQX80 << k485 << 4.f << "9 dB";
        // QX620-06X shows one decimal, and level 1 gives 0.0 dB.
        QTest::newRow("QX620-06X level 4") << model::kQX620_06X << k485 << 4.f << "0.9 dB";
        QTest::newRow("QX620-06X level 1") << model::kQX620_06X << k485 << 1.f << "0.0 dB";
        QTest::newRow("ip QX610e level 4") << model::kQX610e << kIp << 4.f << "12 dB";
        QTest::newRow("QX71 serial level 4") << model::kQX71 << k485 << 4.f << "12 dB";
        QTest::newRow("QX82 doubles") << model::kQX82 << kIp << 5.f << "10 dB";
        QTest::newRow("QX81 level 23") << model::kQX81 << k485 << 23.f << "70 dB";
        QTest::newRow("QX60 level 17") << model::kQX60MK << k485 << 17.f << "37 dB";
        QTest::newRow("Universal uses QX60 table") << model::kUniversal << k485 << 2.f << "2 dB";
    }
    void gain()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(float, level);
        QFETCH(QString, text);
        const CameraKind k = kind(model, link);
        // -1 is the previous value that gainValue returns when no rule covers the kind; none of
        // these rows expect that.
        QCOMPARE(gainText(k, gainValue(k, level, -1)), text);
    }

    void gainKeepsPreviousForUnlistedModel()
    {
        const CameraKind k = kind(model::kQX610_18X, k485);
        // With no rule for QX610_18X over serial, or for kNone with an empty link, gainValue hands
        // back the previous value (42 and 7) unchanged.
        QCOMPARE(gainValue(k, 9, 42.f), 42.f);
        QCOMPARE(gainValue(kind(model::kNone, QString()), 3, 7.f), 7.f);
    }

    void agc_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<float>("value2C");
        QTest::addColumn<QString>("text");
        // Universal over serial shows the bare number, while the same value over ip (last row)
        // shows 9 dB with a unit.
        QTest::newRow("Universal 485 no unit") << model::kUniversal << k485 << 3.f << "3";
        QTest::newRow("QX81 value 3") << model::kQX81 << k485 << 3.f << "12 dB";
        QTest::newRow("QX80 value 15") << model::kQX80 << k485 << 15.f << "66 dB";
        QTest::newRow("QX60 value 9") << model::kQX60MK << k485 << 9.f << "37 dB";
        QTest::newRow("QX71 value 20") << model::kQX71 << k485 << 20.f << "63 dB";
        QTest::newRow("QX620-06X value 4") << model::kQX620_06X << k485 << 4.f << "0.9 dB";
        // Over ip, value 3 gives 9 dB on QX610e but 6 dB on QX82.
        QTest::newRow("ip triples") << model::kQX610e << kIp << 3.f << "9 dB";
        QTest::newRow("ip QX82 doubles") << model::kQX82 << kIp << 3.f << "6 dB";
        QTest::newRow("Universal over ip has a unit") << model::kUniversal << kIp << 3.f << "9 dB";
    }
    void agc()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(float, value2C);
        QFETCH(QString, text);
        const CameraKind k = kind(model, link);
        QCOMPARE(agcText(k, agcValue(k, value2C)), text);
    }

    void gamma_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // QX80 gamma shows three decimals and QX71 two; over ip the text is the plain index.
        QTest::newRow("QX80 index 2") << model::kQX80 << k485 << 2 << "0.950";
        QTest::newRow("QX80 index 15") << model::kQX80 << k485 << 15 << "0.450";
        QTest::newRow("QX71 index 2") << model::kQX71 << k485 << 2 << "0.40";
        QTest::newRow("ip index 2") << model::kQX610e << kIp << 2 << "2";
    }
    void gamma()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(int, index);
        QFETCH(QString, text);
        const CameraKind k = kind(model, link);
        QCOMPARE(gammaText(k, gammaValue(k, index)), text);
    }

    void noiseReduction_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("nrLevel");
        QTest::addColumn<int>("nr2dLevel");
        QTest::addColumn<int>("nrMode");
        QTest::addColumn<QString>("text");
        // Which of the three fields gets read depends on the kind: QX71 uses nrLevel (0 reads
        // "Off"), QX81 serial uses nr2dLevel, QX82 over ip uses nrMode, and Universal over ip
        // reads the 2D level and ignores nrLevel 3.
        QTest::newRow("QX71 level 0") << model::kQX71 << k485 << 0 << 3 << 3 << "Off";
        QTest::newRow("QX71 level 4") << model::kQX71 << k485 << 4 << 0 << 0 << "4";
        QTest::newRow("Universal 485 level") << model::kUniversal << k485 << 2 << 1 << 1 << "2";
        QTest::newRow("QX81 serial 2d level 2") << model::kQX81 << k485 << 0 << 2 << 0 << "2D+3D Mid";
        QTest::newRow("QX82 ip mode 2") << model::kQX82 << kIp << 0 << 1 << 2 << "3D Auto";
        QTest::newRow("ip other 2d level 3") << model::kQX610e << kIp << 0 << 3 << 0 << "2D Hi";
        QTest::newRow("Universal ip uses 2d") << model::kUniversal << kIp << 3 << 1 << 0 << "2D Low";
    }
    void noiseReduction()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(int, nrLevel);
        QFETCH(int, nr2dLevel);
        QFETCH(int, nrMode);
        QFETCH(QString, text);
        Cam_StateInfo s;
        s.nrLevel = static_cast<uint8_t>(nrLevel);
        s.nr2dLevel = static_cast<uint8_t>(nr2dLevel);
        s.nrMode = static_cast<uint8_t>(nrMode);
        const CameraKind k = kind(model, link);
        QCOMPARE(nrText(k, nrValue(k, s)), text);
        // Reverse: the stored value lands in the field it came from.
        Cam_StateInfo back;
        // 99 is outside every row's inputs, so a field that setNrField failed to write would give
        // a different nrValue on the check that follows.
        back.nrLevel = back.nr2dLevel = back.nrMode = 99;
        setNrField(k, back, nrValue(k, s));
        QCOMPARE(nrValue(k, back), nrValue(k, s));
    }

    void saturationAndHue()
    {
        // Only QX80 over serial remaps saturation (3 becomes 7); QX71, Universal and ip pass the
        // field through.
        QCOMPARE(saturationValue(kind(model::kQX80, k485), 3), 7);
        QCOMPARE(saturationValue(kind(model::kQX71, k485), 3), 3);
        QCOMPARE(saturationValue(kind(model::kUniversal, k485), 9), 9);
        QCOMPARE(saturationValue(kind(model::kQX80, kIp), 9), 9);
        // QX80 serial hue maps 0 to -10 and 7 to 0; over ip hue passes through.
        QCOMPARE(hueValue(kind(model::kQX80, k485), 0), -10);
        QCOMPARE(hueValue(kind(model::kQX80, k485), 7), 0);
        QCOMPARE(hueValue(kind(model::kQX80, kIp), 7), 7);
        QCOMPARE(whiteClipText(107), QStringLiteral("107 IRE"));
        QCOMPARE(aeOffsetText(3), QStringLiteral("3.0 dB"));
        QCOMPARE(aeOffsetText(-1.5f), QStringLiteral("-1.5 dB"));
    }

    void rcpIdLetters_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // Ids -1 to -26 show as letters A to Z; -27 and non-negative ids show in decimal.
        QTest::newRow("-1 is A") << -1 << "A";
        QTest::newRow("-26 is Z") << -26 << "Z";
        QTest::newRow("-2 is B") << -2 << "B";
        QTest::newRow("0 decimal") << 0 << "0";
        QTest::newRow("999 decimal") << 999 << "999";
        QTest::newRow("-27 outside letters") << -27 << "-27";
    }
    void rcpIdLetters()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(rcpIdText(id), text);
    }

    // Every stored display value converts back to the record field it came from.
    void reverseConversionsRoundTrip_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        // Eight models times two links make sixteen rows.
        const QString models[] = {model::kUniversal, model::kQX71, model::kQX80, model::kQX81,
                                  model::kQX620_06X, model::kQX60MK, model::kQX610e, model::kQX82};
        for (const QString &m : models) {
            QTest::newRow(qPrintable(m + " 485")) << m << k485;
            QTest::newRow(qPrintable(m + " ip")) << m << kIp;
        }
    }
    void reverseConversionsRoundTrip()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        const CameraKind k = kind(model, link);
        // Saturation and hue fields 0 to 14 must survive value-then-field.
        for (int f = 0; f < 15; ++f) {
            QCOMPARE(saturationField(k, saturationValue(k, f)), f);
            QCOMPARE(hueField(k, hueValue(k, f)), f);
        }
        // Gamma table sizes: 16 over ip, 11 for QX71 over serial, 22 otherwise.
        const int gammaCount = k.ip() ? 16 : k.is(model::kQX71) ? 11 : 22;
        for (int g = 0; g < gammaCount; ++g)
            QCOMPARE(gammaField(k, gammaValue(k, g)), g);
        for (int level = 1; level <= 15; ++level) {
            // -100 is the previous value, and its return marks a kind with no gain rule; in that
            // case gainField must return its own fallback, -5.
            const float shown = gainValue(k, float(level), -100.f);
            if (shown == -100.f)  // no gain rule for this model and link
                QCOMPARE(gainField(k, 12.f, -5.f), -5.f);
            else
                QCOMPARE(gainField(k, shown, -5.f), float(level));
        }
        // AGC tables repeat their last entry on one model; check the distinct part.
        for (int v = 1; v <= 11; ++v)
            QCOMPARE(agcField(k, agcValue(k, float(v))), float(v));
    }

    void reverseOfUnknownValueIsMinusOne()
    {
        const CameraKind k = kind(model::kQX80, k485);
        // Values outside QX80 serial's saturation, hue and gamma tables give -1.
        QCOMPARE(saturationField(k, 4), -1);
        QCOMPARE(hueField(k, 3), -1);
        // Here gainField does not return the 9.0 fallback, unlike the no-rule case in the round
        // trip.
        QCOMPARE(gainField(k, 4.f, 9.f), 0.f);  // position -1, plus one
        QCOMPARE(gammaField(k, 0.33f), -1);
    }
};

// No widgets are built, so no application object is needed.
QTEST_APPLESS_MAIN(TestDisplayFormats)
#include "tst_displayformats.moc"
