/*
 * Checks the address helpers. Strict parsing must accept four decimal parts from 0 to 255 and
 * reject wrong part counts, signs, blanks, hex and trailing text. Lenient parsing turns each bad
 * or missing part into 0. The knob step helpers wrap around at both ends, and the display helpers
 * mark one octet and derive a gateway.
 */
#include "netaddress.h"

#include <QtTest>

using netaddr::Octets;

class TestNetAddress : public QObject
{
    Q_OBJECT
private slots:
    void strictParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "192.168.2.177" << true;
        QTest::newRow("zeros") << "0.0.0.0" << true;
        QTest::newRow("max") << "255.255.255.255" << true;
        QTest::newRow("three parts") << "192.168.2" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("over 255") << "10.0.0.256" << false;
        QTest::newRow("sign") << "10.0.-1.1" << false;
        QTest::newRow("option") << "-a.1.1.1" << false;
        QTest::newRow("space") << "10.0.0.1 " << false;
        QTest::newRow("empty part") << "10..0.1" << false;
        QTest::newRow("shell") << "1.1.1.1;reboot" << false;
        QTest::newRow("hex") << "0x1.1.1.1" << false;
    }
    void strictParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto r = netaddr::parseStrict(text);
        QCOMPARE(bool(r), ok);
        // Formatting back to the very same text shows that a value is accepted only in the form
        // that format writes.
        if (ok)
            QCOMPARE(netaddr::format(*r), text);
    }

    void lenientParse()
    {
        QCOMPARE(netaddr::parseLenient("192.168.2"), (Octets{{192, 168, 2, 0}}));
        // "a" and "b" are not numbers and 300 is over 255, so each becomes 0.
        QCOMPARE(netaddr::parseLenient("a.1.b.300"), (Octets{{0, 1, 0, 0}}));
        QCOMPARE(netaddr::parseLenient(""), (Octets{{0, 0, 0, 0}}));
    }

    void knobArithmeticWraps()
    {
        QCOMPARE(int(netaddr::stepOctet(255, 1)), 0);
        QCOMPARE(int(netaddr::stepOctet(0, -1)), 255);
        // 250 + 10 = 260 wraps to 260 − 256 = 4; focus cycles over 1..3 and position over 1..4, so
        // 1 − 2 gives 3.
        QCOMPARE(int(netaddr::stepOctet(250, 10)), 4);
        QCOMPARE(netaddr::stepFocus(3, 1), 1);
        QCOMPARE(netaddr::stepFocus(1, -1), 3);
        QCOMPARE(netaddr::stepPosition(4, 1), 1);
        QCOMPARE(netaddr::stepPosition(1, -2), 3);
    }

    void markerAndGateway()
    {
        const Octets o{{192, 168, 2, 255}};
        // The marker '>' goes in front of the octet whose 1-based index is given.
        QCOMPARE(netaddr::formatWithMarker(o, 1), QStringLiteral(">192.168.2.255"));
        QCOMPARE(netaddr::formatWithMarker(o, 4), QStringLiteral("192.168.2.>255"));
        // The gateway keeps the first three octets of the address and puts 1 last.
        QCOMPARE(netaddr::assumedGateway("10.0.5.23"), QStringLiteral("10.0.5.1"));
    }
};

QTEST_APPLESS_MAIN(TestNetAddress)
#include "tst_netaddress.moc"
