/*
 * Qt Test suite for the board layer and the global state. It checks that paths are remapped under
 * a root taken from VOREL_BOARD_ROOT, that settings load from an INI file over built-in defaults,
 * that commands run without a shell or leaked descriptors, and the values initGlobals sets. Tests
 * that set the variable unset it again, because board::path reads the process environment.
 */
#include "board.h"
#include "globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestBoard : public QObject
{
    Q_OBJECT
private slots:
    // Both leading-slash and relative inputs get the root prepended and a trailing slash is kept;
    // with the variable unset the path comes back unchanged.
    void pathsResolveUnderRoot()
    {
        QTemporaryDir root;
        qputenv("VOREL_BOARD_ROOT", root.path().toLocal8Bit());
        QCOMPARE(board::path("/oem/.config/MyApp"), root.path() + "/oem/.config/MyApp");
        QCOMPARE(board::path("tmp/RCPConfigs.tar"), root.path() + "/tmp/RCPConfigs.tar");
        QCOMPARE(board::path("/mnt/udisk/"), root.path() + "/mnt/udisk/");
        qunsetenv("VOREL_BOARD_ROOT");
        QCOMPARE(board::path("/oem/x"), QStringLiteral("/oem/x"));
    }

    void configFileAndDefaults()
    {
        QTemporaryDir root;
        qputenv("VOREL_BOARD_ROOT", root.path().toLocal8Bit());
        board::BoardConfig d = board::loadConfig();
        QCOMPARE(d.rs232, QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(d.mcu, QStringLiteral("/dev/ttyS4"));
        QCOMPARE(d.searchAddress, QStringLiteral("255.255.255.255"));
        QCOMPARE(int(d.udpPort), 52388);
        QCOMPARE(d.cameraPassword, QStringLiteral("nbvxq"));

        QDir(root.path()).mkpath("etc/vorel");
        QFile f(root.path() + "/etc/vorel/board.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file sets only some keys. The unparseable searchPort shows that a bad number keeps
        // its default, and the omitted keys, such as rs422 and cameraPassword, must keep theirs
        // too.
        f.write("[board]\nrs232=/dev/pts/7\nsearchAddress=127.0.0.1\nudpPort=40000\ncameraUser=op\nsearchPort=notanumber\n");
        f.close();
        board::BoardConfig c = board::loadConfig();
        QCOMPARE(c.rs232, QStringLiteral("/dev/pts/7"));
        QCOMPARE(c.rs422, QStringLiteral("/dev/ttyS0"));
        QCOMPARE(c.searchAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(int(c.udpPort), 40000);
        QCOMPARE(int(c.searchPort), 52380);  // bad value keeps the default
        QCOMPARE(c.cameraUser, QStringLiteral("op"));
        QCOMPARE(c.cameraPassword, QStringLiteral("nbvxq"));
        qunsetenv("VOREL_BOARD_ROOT");
    }

    void commandsRunWithoutShell()
    {
        // An argument full of shell syntax reaches the program as one literal argument.
        const QString evil = QStringLiteral("a; touch /tmp/vorel-should-not-exist $(id)");
        // printf reuses its format for each remaining argument, giving evil + "|b|". A shell would
        // split the text, run touch and create the file.
        board::CommandResult r = board::runCommand("printf", {"%s|", evil, "b"});
        QVERIFY(r.started);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.output), evil + "|b|");
        QVERIFY(!QFile::exists("/tmp/vorel-should-not-exist"));
        QVERIFY(!board::runCommand("vorel-no-such-command", {}).started);
    }

    void commandsInheritNoDescriptors()
    {
        // A descriptor opened without close-on-exec (as some libraries do) must not reach a board command.
        const int fd = ::open("/dev/null", O_RDONLY);
        // Above 2 rules out the standard streams, which a child is meant to inherit.
        QVERIFY(fd > 2);
        // The child shell looks for the same descriptor number in its own table, so "closed" means
        // it did not reach the child.
        board::CommandResult r = board::runCommand("sh", {"-c", QStringLiteral("test -e /proc/self/fd/%1 && echo open || echo closed").arg(fd)});
        ::close(fd);
        QCOMPARE(QString::fromUtf8(r.output).trimmed(), QStringLiteral("closed"));
    }

    void globalsInitialValues()
    {
        // These checks fix the values initGlobals assigns, including table lengths, so any changed
        // default fails here.
        initGlobals();
        QCOMPARE(gCurrentProtocol.load(), int(PROTOCOL_VISCA_IP));
        QCOMPARE(gCurrentProtocol_old, PROTOCOL_NONE);
        QCOMPARE(gMcuVersion.get(), QStringLiteral("0.0"));
        QCOMPARE(gSoftWareVersion, QStringLiteral("V1.5.15"));
        QCOMPARE(camid, QStringLiteral("1"));
        QCOMPARE(int(gSystemConfig.backlight), 200);
        QCOMPARE(int(gSystemConfig.ipAddr[3]), 177);
        QCOMPARE(irisdiameter.size(), size_t(14));
        QCOMPARE(iriscmdvalue[13], 0xFA);
        QCOMPARE(nr_23dforqx82.size(), 7);
        QVERIFY(gCurrentCam == nullptr);
    }
};

// A QCoreApplication runs the slots, so no display is needed; the moc include supplies the
// meta-object for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestBoard)
#include "tst_board.moc"
