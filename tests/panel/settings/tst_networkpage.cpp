#include "boardlog.h"
#include "globals.h"
#include "networkpage.h"
#include "settingsfiles.h"
#include "testroot.h"
#include "uiglobals.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestNetworkPage : public QObject
{
    Q_OBJECT
public:
    explicit TestNetworkPage(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;
    QWidget m_window;
    QPushButton *m_mode = nullptr;
    QPushButton *m_menu = nullptr;

    QStringList log() const { return boardCommandLog(m_root.path()); }

    // The expected log for one static apply: the ifconfig and route pair, run twice, then sync.
    static QStringList staticCommands(const QString &ip, const QString &mask, const QString &gw)
    {
        const QString ifc = "ifconfig eth0 " + ip + " netmask " + mask;
        const QString route = "route add default gw " + gw;
        return {ifc, route, ifc, route, "sync"};
    }

private slots:
    void initTestCase()
    {
        useBoardStandIns();
        m_mode = new QPushButton(&m_window);
        m_menu = new QPushButton(&m_window);
    }

    void init()
    {
        m_root.wipeConfig();
        clearBoardCommandLog(m_root.path());
        gSystemConfig = SystemConfig();
        networksetflag = networksetting = false;
        // Positions and focus start at 1, which is the first octet and the IP field.
        networkfocus = ipposition = netmaskposition = gatewayposition = 1;
    }

    void freshBoardAppliesStaticDefaults()
    {
        // With no stored network file, which init's wipe ensures, networkinitinfo reports false.
        QVERIFY(!settings::networkinitinfo());
        NetworkPage page(&m_window);
        page.setModeButton(m_mode);
        page.dhcp_init();
        QCOMPARE(log(), QStringList{"killall -9 udhcpc"} + staticCommands("192.168.2.177", "255.255.255.0", "192.168.2.1"));
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("192.168.2.177"));
        QCOMPARE(page.netmasklineedit()->text(), QStringLiteral("255.255.255.0"));
        QCOMPARE(page.gatewaylineedit()->text(), QStringLiteral("192.168.2.1"));
        QVERIFY(!page.pollRunning());
    }

    void knobEditingWrapsAndApplies()
    {
        NetworkPage page(&m_window);
        page.setModeButton(m_mode);
        int shown = -1;
        // Opening the page reports page 24 to the callback, sets networksetflag and shows DHCP
        // off, with the IP field in the focus colour.
        page.on_network_clicked(m_menu, [&shown](int p) { shown = p; });
        QCOMPARE(shown, 24);
        QVERIFY(networksetflag);
        QCOMPARE(m_mode->text(), QStringLiteral("DHCP OFF"));
        QVERIFY(page.iplineedit()->styleSheet().contains("rgb(255, 140, 0)"));  // focused
        QVERIFY(page.netmasklineedit()->styleSheet().contains("rgb(200, 200, 200)"));

        // The controller's knob handler: push knob 2, move to octet 4, turn knob 1 up.
        gSystemConfig.ipAddr = {{192, 168, 2, 255}};
        networksetting = true;
        // The '>' marks the octet at ipposition, 1 here, and the edit colour replaces the focus
        // colour.
        page.slot_revdata(59);
        QCOMPARE(page.iplineedit()->text(), QStringLiteral(">192.168.2.255"));
        QVERIFY(page.iplineedit()->styleSheet().contains("color :rgb(255, 140, 0)"));  // editing
        // Stepping back from position 1 wraps to 4, so the marker moves to the last octet.
        ipposition = netaddr::stepPosition(ipposition, -1);
        QCOMPARE(ipposition, 4);
        page.slot_revdata(55);
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("192.168.2.>255"));
        // 255 plus 1 wraps to 0, which the redraw shows as ">0".
        gSystemConfig.ipAddr[3] = netaddr::stepOctet(gSystemConfig.ipAddr[3], 1);
        page.slot_revdata(55);
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("192.168.2.>0"));
        // Nothing is applied while editing, so the log stays empty.
        QVERIFY(log().isEmpty());

        networksetting = false;  // leaving edit mode applies at once
        page.slot_revdata(59);
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("192.168.2.0"));
        // The new address is applied with the unchanged mask and gateway, and it is also stored.
        QCOMPARE(log(), staticCommands("192.168.2.0", "255.255.255.0", "192.168.2.1"));
        SystemConfig stored;
        QVERIFY(settings::loadNetwork(stored));
        QCOMPARE(stored.ipAddr, (netaddr::Octets{{192, 168, 2, 0}}));

        // Focus moves to the gateway field.
        networkfocus = netaddr::stepFocus(networkfocus, -1);
        // Stepping focus back from 1 wraps to 3, the gateway field.
        page.slot_revdata(58);
        QVERIFY(page.gatewaylineedit()->styleSheet().contains("rgb(255, 140, 0)"));
        QVERIFY(page.iplineedit()->styleSheet().contains("rgb(200, 200, 200)"));

        // Closing with DHCP off writes the file again and reconfigures; page 16 follows.
        clearBoardCommandLog(m_root.path());
        page.on_network_clicked(m_menu, [&shown](int p) { shown = p; });
        QCOMPARE(shown, 16);
        QVERIFY(!networksetflag);
        QCOMPARE(log(), staticCommands("192.168.2.0", "255.255.255.0", "192.168.2.1"));
    }

    void dhcpModeStartsClientAndPollsForLease()
    {
        NetworkPage page(&m_window);
        page.setModeButton(m_mode);
        std::optional<netcmd::InterfaceAddress> lease;  // what the interface has
        // The address source takes the place of reading eth0, so the test decides when a lease
        // appears.
        page.setAddressSource([&lease] { return lease; });

        // Turning DHCP on stores the flag at once, colours the button and starts the poll.
        page.modeButtonClicked();
        QCOMPARE(int(gSystemConfig.dhcpEnable), 1);
        QCOMPARE(m_mode->text(), QStringLiteral("DHCP ON"));
        QVERIFY(m_mode->styleSheet().contains("background-color:rgb(255,140,0)"));
        SystemConfig stored;
        QVERIFY(settings::loadNetwork(stored));
        QCOMPARE(int(stored.dhcpEnable), 1);
        QVERIFY(page.pollRunning());

        // No address yet: every poll shows 0.0.0.0 and restarts the client.
        QVERIFY(!page.slot_net_dhcpInfoGet());
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("0.0.0.0"));
        QCOMPARE(page.gatewaylineedit()->text(), QStringLiteral("0.0.0.0"));
        QVERIFY(page.pollRunning());
        QVERIFY(log().contains("killall -9 udhcpc"));

        // The server's router is not used: the gateway is the address's x.y.z.1.
        lease = netcmd::InterfaceAddress{"10.0.5.23", "255.255.0.0"};
        // The running poll finds the lease on its own, and QTRY waits until the poll stops.
        QTRY_VERIFY(!page.pollRunning());
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("10.0.5.23"));
        QCOMPARE(page.netmasklineedit()->text(), QStringLiteral("255.255.0.0"));
        QCOMPARE(page.gatewaylineedit()->text(), QStringLiteral("10.0.5.1"));
        QCOMPARE(gSystemConfig.dhcpGateWay, (netaddr::Octets{{10, 0, 5, 1}}));
        QCOMPARE(gSystemConfig.ipAddr, (netaddr::Octets{{192, 168, 2, 177}}));  // static values kept

        // Started detached: the stand-ins may write their words late and
        // interleaved, so count words and wait until they settle.
        int last = -1;
        // The loop ends once two reads taken 300 ms apart count the same number of "udhcpc -b"
        // entries.
        for (int n = log().join(' ').count("udhcpc -b"); n != last; n = log().join(' ').count("udhcpc -b")) {
            last = n;
            QTest::qWait(300);
        }
        QVERIFY(log().join(' ').count("-i eth0") >= 4);  // two at the start, two per empty poll

        // DHCP on: knob redraws change nothing; closing writes no file and runs nothing.
        m_root.wipeConfig();
        clearBoardCommandLog(m_root.path());
        int shown = -1;
        page.on_network_clicked(m_menu, [&shown](int p) { shown = p; });
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("10.0.5.23"));  // the last lease stays shown
        page.on_network_clicked(m_menu, [&shown](int p) { shown = p; });
        QCOMPARE(shown, 16);
        QVERIFY(!settings::fileExists("MyApp", "Networkdata"));
        QVERIFY(log().isEmpty());

        // Switching back to static stops the poll, kills the client and applies the static values
        // again, which are the defaults here.
        page.modeButtonClicked();  // back to static
        QCOMPARE(int(gSystemConfig.dhcpEnable), 0);
        QVERIFY(!page.pollRunning());
        QCOMPARE(log(), QStringList{"killall -9 udhcpc"} + staticCommands("192.168.2.177", "255.255.255.0", "192.168.2.1"));
    }

    void badFieldTextIsRefused()
    {
        NetworkPage page(&m_window);
        // 300 fails the strict parse, so staticipset runs nothing and the old address stays.
        page.iplineedit()->setText("10.0.0.300");
        page.staticipset();
        QVERIFY(log().isEmpty());
        QCOMPARE(gSystemConfig.ipAddr, (netaddr::Octets{{192, 168, 2, 177}}));
        page.iplineedit()->setText("10.0.0.30");
        page.staticipset();
        QCOMPARE(log(), staticCommands("10.0.0.30", "255.255.255.0", "192.168.2.1"));
        QCOMPARE(gSystemConfig.ipAddr, (netaddr::Octets{{10, 0, 0, 30}}));
    }
};

VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestNetworkPage)
#include "tst_networkpage.moc"
