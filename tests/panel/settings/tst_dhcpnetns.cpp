// DHCP on the network page against a real DHCP server. Everything happens in two
// network namespaces of this test, joined by a veth pair: the panel's side has
// "eth0", the server's side runs busybox udhcpd. The host's interfaces are never
// touched; without the right to make namespaces the test skips.

#include "boardlog.h"
#include "globals.h"
#include "networkpage.h"
#include "settingsfiles.h"
#include "testroot.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
// Runs a command to the end with output and errors merged; it returns false if the command fails
// to start within 5 s, runs past 15 s, crashes or exits non-zero, and then, if err is given, puts
// the command, its arguments and its output there.
bool run(const QString &program, const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(15000)) {
        if (err)
            *err = program + " did not run";
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (err)
            *err = program + " " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll()).trimmed();
        return false;
    }
    return true;
}

// Truncates and writes the file; with executable set it adds the owner's execute bit, so the shell
// scripts below can be run directly.
bool writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}
}  // namespace

class TestDhcpNetns : public QObject
{
    Q_OBJECT
public:
    explicit TestDhcpNetns(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;
    QTemporaryDir m_work;
    // The process id in the namespace names keeps two runs of this test on one host from using the
    // same namespaces.
    QString m_client = QStringLiteral("vorel-dhcp-c-%1").arg(getpid());
    QString m_server = QStringLiteral("vorel-dhcp-s-%1").arg(getpid());
    // These are set only once each namespace exists, so cleanup deletes just what this run
    // created.
    bool m_haveClient = false;
    bool m_haveServer = false;
    // Descriptor of the namespace this thread started in; -1 while the thread has not left it.
    int m_hostNs = -1;
    QProcess m_udhcpd;

    // Moves this thread back to the saved namespace and closes the descriptor; it does nothing
    // when no descriptor is held, so a second call is harmless.
    void leaveNamespace()
    {
        if (m_hostNs >= 0) {
            setns(m_hostNs, CLONE_NEWNET);
            ::close(m_hostNs);
            m_hostNs = -1;
        }
    }

private slots:
    void initTestCase()
    {
        QString err;
        if (!run("ip", {"netns", "add", m_client}, &err))
            QSKIP(qPrintable("cannot create a network namespace here (" + err + "); DHCP test skipped"));
        m_haveClient = true;
        QVERIFY2(run("ip", {"netns", "add", m_server}, &err), qPrintable(err));
        m_haveServer = true;
        // The veth pair is created inside the client namespace and its peer goes straight into the
        // server one, so neither end ever appears among the host's interfaces.
        QVERIFY2(run("ip", {"-n", m_client, "link", "add", "eth0", "type", "veth", "peer", "name", "srv0", "netns",
                            m_server},
                     &err),
                 qPrintable(err));
        QVERIFY2(run("ip", {"-n", m_server, "addr", "add", "10.0.5.254/16", "dev", "srv0"}, &err), qPrintable(err));
        QVERIFY2(run("ip", {"-n", m_server, "link", "set", "srv0", "up"}, &err), qPrintable(err));
        QVERIFY2(run("ip", {"-n", m_client, "link", "set", "eth0", "up"}, &err), qPrintable(err));

        // The server hands out 10.0.5.23/16 and names a router the panel must ignore.
        const QString dir = m_work.path();
        QVERIFY(writeFile(dir + "/leases", QByteArray()));
        // start and end are the same address and max_leases is 1, so the only lease that can be
        // handed out is 10.0.5.23.
        QVERIFY(writeFile(dir + "/udhcpd.conf",
                          QStringLiteral("start 10.0.5.23\nend 10.0.5.23\ninterface srv0\nmax_leases 1\n"
                                         "lease_file %1/leases\npidfile %1/udhcpd.pid\n"
                                         "option subnet 255.255.0.0\noption router 10.0.5.254\n")
                              .arg(dir)
                              .toUtf8()));
        m_udhcpd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // udhcpd runs in the foreground (-f), so it stays the child that m_udhcpd can stop during
        // cleanup.
        m_udhcpd.start("ip", {"netns", "exec", m_server, "busybox", "udhcpd", "-f", dir + "/udhcpd.conf"});
        QVERIFY(m_udhcpd.waitForStarted(5000));

        // The panel's "udhcpc": the real busybox client that sets the leased address
        // on the namespace's eth0 and quits. killall and sync stay stand-ins.
        QDir().mkpath(dir + "/bin");
        // On bound or renew the script replaces the interface's addresses with the leased one,
        // using $mask and falling back to $subnet when mask is unset.
        QVERIFY(writeFile(dir + "/lease.script",
                          "#!/bin/sh\ncase \"$1\" in bound|renew)\n"
                          "  ip addr flush dev \"$interface\"\n"
                          "  ip addr add \"$ip/${mask:-$subnet}\" dev \"$interface\";;\nesac\nexit 0\n",
                          true));
        // -q quits once a lease is taken and -n quits without one, while -t 4 and -T 1 limit the
        // attempts, so each start of this client ends by itself.
        QVERIFY(writeFile(dir + "/bin/udhcpc",
                          QStringLiteral("#!/bin/sh\nexec busybox udhcpc -f -q -n -t 4 -T 1 -A 1 -i eth0 -s %1/lease.script "
                                         ">/dev/null 2>&1\n")
                              .arg(dir)
                              .toUtf8(),
                          true));
        useBoardStandIns(dir + "/bin");

        // Only this thread joins the panel's namespace; the processes it starts follow it.
        m_hostNs = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        QVERIFY(m_hostNs >= 0);
        // ip netns add made this file for the client namespace; after setns the page's commands
        // see eth0 of the veth pair.
        const int ns = ::open(qPrintable("/var/run/netns/" + m_client), O_RDONLY | O_CLOEXEC);
        QVERIFY(ns >= 0);
        const int rc = setns(ns, CLONE_NEWNET);
        ::close(ns);
        QVERIFY2(rc == 0, "setns failed");
    }

    void leaseShowsAddressAndDerivedGateway()
    {
        QWidget window;
        QPushButton mode(&window);
        NetworkPage page(&window);
        page.setModeButton(&mode);
        gSystemConfig = SystemConfig();

        page.modeButtonClicked();  // DHCP on
        QCOMPARE(mode.text(), QStringLiteral("DHCP ON"));
        QVERIFY(page.pollRunning());
        // The real client makes several timed attempts, so the wait allows up to 40 s.
        QTRY_VERIFY_WITH_TIMEOUT(!page.pollRunning(), 40000);
        QCOMPARE(page.iplineedit()->text(), QStringLiteral("10.0.5.23"));
        QCOMPARE(page.netmasklineedit()->text(), QStringLiteral("255.255.0.0"));
        QCOMPARE(page.gatewaylineedit()->text(), QStringLiteral("10.0.5.1"));
        QCOMPARE(gSystemConfig.dhcpIpAddr, (netaddr::Octets{{10, 0, 5, 23}}));
        QCOMPARE(gSystemConfig.dhcpNetMask, (netaddr::Octets{{255, 255, 0, 0}}));
        QCOMPARE(gSystemConfig.dhcpGateWay, (netaddr::Octets{{10, 0, 5, 1}}));
        // The static values stay what they were; only the DHCP flag is stored.
        SystemConfig stored;
        QVERIFY(settings::loadNetwork(stored));
        QCOMPARE(int(stored.dhcpEnable), 1);
        QCOMPARE(stored.ipAddr, (netaddr::Octets{{192, 168, 2, 177}}));
    }

    void cleanupTestCase()
    {
        // The thread goes back to the host namespace first, so the ip commands below start from
        // there.
        leaveNamespace();
        if (m_udhcpd.state() != QProcess::NotRunning) {
            // The server is asked to terminate, killed after 3 s if it is still running, then
            // waited for again, so it has ended before its namespace is deleted.
            m_udhcpd.terminate();
            if (!m_udhcpd.waitForFinished(3000))
                m_udhcpd.kill();
            m_udhcpd.waitForFinished(3000);
        }
        if (m_haveClient)
            run("ip", {"netns", "del", m_client});
        if (m_haveServer)
            run("ip", {"netns", "del", m_server});
    }
};

VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestDhcpNetns)
#include "tst_dhcpnetns.moc"
