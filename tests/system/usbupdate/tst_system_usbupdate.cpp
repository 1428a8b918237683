// USB update on a simulated board: packages built by mkpackage are put on the
// drive folder, the controller's poll and UpdateThread install them, and the
// MCU firmware goes over a real pseudo-terminal to mcusim. Board commands run
// as the stand-ins, which record them.
#include "../../panel/update/tartestutil.h"
#include "board.h"
#include "controller.h"
#include "globals.h"
#include "updatecontrol.h"
#include "updatethread.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// Runs whole USB update flows on a simulated board. Each test builds a Board that lays out a fresh
// board tree with make-board.sh, starts mcusim on a pseudo-terminal and creates a Controller. The
// test then drops packages made by mkpackage, or a hand-written tar, into the board's mnt/udisk
// folder, where the controller's poll finds them and its update thread installs them. Checks read
// the update label text, the files under the board root, the command log in
// var/log/board-commands.log and the frames mcusim logged. The constants are the exact label texts
// and start-script lines those checks compare against.
const QString kSuccessReboot = QString::fromUtf8("Update Success\xEF\xBC\x8CGoing to Reboot");
const QString kMcuSuccess = QString::fromUtf8("Update Success\xEF\xBC\x8CPlease Restart Manually");
const QString kMcuFailed = QStringLiteral("MCU Update Failed,Please Restart Manually");
const QString kFailed = QStringLiteral("Update Failed,Please Push Back");
const QString kImported = QStringLiteral("USB configs import success,Going to Reboot");
const QString kPanelLine = QStringLiteral("        /oem/usr/bin/VORELV2 &");
const QString kWebLine = QStringLiteral("        /oem/usr/bin/vorelv3-web &");

// An unset variable yields an empty string, which would turn the tool paths into paths from the
// filesystem root.
QString buildDir() { return qEnvironmentVariable("VOREL_BUILD_DIR"); }
QString sourceDir() { return qEnvironmentVariable("VOREL_SOURCE_DIR"); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that is missing or cannot be opened reads as empty; setUp's wait for the pty path
    // relies on this.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString &path, const QByteArray &data)
{
    // Parent folders are made first; the result is true only if the file opened and every byte was
    // written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}
QByteArray pattern(int n, int seed)
{
    QByteArray b(n, 0);
    // Byte i is i*31+seed cut to 8 bits, e.g. seed 1 gives 1, 32, 63, so a given size and seed
    // always give the same image to compare with mcu.image.
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 31 + seed);
    return b;
}
}  // namespace

// One simulated board, mcusim on its pty, and a controller.
class Board
{
public:
    bool setUp(bool ack, QString *error)
    {
        // dir is a QTemporaryDir, so every board tree is removed when the Board is destroyed.
        root = dir.path();
        if (QProcess::execute(sourceDir() + "/scripts/make-board.sh", {root}) != 0) {
            *error = "make-board.sh failed";
            return false;
        }
        // The root is exported before the Controller at the end of setUp is constructed.
        qputenv("VOREL_BOARD_ROOT", root.toLocal8Bit());
        // The start script holds only the panel line, so the web line the checks look for can only
        // come from an update.
        writeAll(root + "/etc/init.d/RkLunch.sh", "#!/bin/sh\ncd /\n" + kPanelLine.toUtf8() + "\nexit 0\n");
        // Old settings, the kept-settings folder and old program files let tests tell replaced
        // files from preserved ones.
        writeAll(root + "/oem/.config/MyApp/pagestate.conf", "[old]\na=1\n");
        writeAll(root + "/oem/.config/MyApp(not clear)/profiles.conf", "[p]\nb=2\n");
        writeAll(root + "/oem/usr/bin/VORELV2", "old panel");
        writeAll(root + "/oem/usr/bin/vorelv3-web", "old web");

        QStringList args{"--path-file", root + "/mcu.path", "--log", root + "/mcu.jsonl", "--image-out",
                         root + "/mcu.image"};
        // With --no-ack, mcusim sends no acknowledgements; mcuNeverAnswers uses this.
        if (!ack)
            args << "--no-ack";
        mcusim.start(buildDir() + "/tools/mcusim/mcusim", args);
        if (!mcusim.waitForStarted(5000)) {
            *error = "mcusim did not start";
            return false;
        }
        QElapsedTimer t;
        t.start();
        // Waits up to 5000 ms for mcusim to write its pty path into mcu.path.
        while (readAll(root + "/mcu.path").trimmed().isEmpty() && t.elapsed() < 5000)
            QTest::qWait(20);
        // The pty path is stored in knobNAME1 before the Controller is created.
        knobNAME1 = QString::fromUtf8(readAll(root + "/mcu.path").trimmed());
        if (knobNAME1.isEmpty()) {
            *error = "mcusim gave no pty";
            return false;
        }
        // These globals outlive each Board in the same process, so they are reset before every new
        // Controller.
        USBsave = false;
        gSystemUpdating = false;
        gMcuRevUpdate = false;
        ctl = std::make_unique<Controller>();
        return true;
    }
    ~Board()
    {
        // The controller goes first, then the global camera list is freed and emptied, then mcusim
        // is asked to stop and killed if it has not ended within 2 s.
        ctl.reset();
        qDeleteAll(gCamDeviceList);
        gCamDeviceList.clear();
        gCurrentCam = nullptr;
        mcusim.closeWriteChannel();
        mcusim.terminate();
        if (!mcusim.waitForFinished(2000))
            mcusim.kill();
    }

    // Builds a package with mkpackage (command usb or settings) straight onto the drive.
    bool package(const QString &cmd, const QString &name, const QMap<QString, QByteArray> &files)
    {
        QStringList args{cmd, "-o", root + "/mnt/udisk/" + name};
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Each file's content is written under dir/src/<package>/<name> and passed to
            // mkpackage as name=path.
            const QString src = dir.filePath("src/" + name + "/" + it.key());
            writeAll(src, it.value());
            args << it.key() + "=" + src;
        }
        // Built elsewhere and moved in, so no poll sees a half-written file.
        const QString tmp = dir.filePath("pkg-" + name);
        // args[2] is the value after -o, now redirected to a temporary path inside dir.
        args[2] = tmp;
        // Succeeds only if mkpackage exits 0 and the finished package can be renamed into the
        // drive folder.
        return QProcess::execute(buildDir() + "/tools/mkpackage/mkpackage", args) == 0
               && QFile::rename(tmp, root + "/mnt/udisk/" + name);
    }

    // Empty when the controller has no update label.
    QString label() const { return ctl->updateLabel ? ctl->updateLabel->text() : QString(); }
    QStringList commands() const
    {
        // One recorded command per line; empty lines are dropped.
        return QString::fromUtf8(readAll(root + "/var/log/board-commands.log")).split('\n', Qt::SkipEmptyParts);
    }
    // Lengths of the frames mcusim received, with their kinds.
    QStringList mcuFrames() const
    {
        QStringList out;
        // Only received frames are kept; the logged bytes are hex, so half the string length is
        // the frame length, e.g. "update-data:1030".
        for (const QByteArray &line : readAll(root + "/mcu.jsonl").split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("dir").toString() == "rx")
                out << QStringLiteral("%1:%2").arg(o.value("kind").toString()).arg(o.value("bytes").toString().size() / 2);
        }
        return out;
    }
    bool workerDone() const { return ctl->updateThread->isFinished(); }

    QTemporaryDir dir;
    QString root;
    QProcess mcusim;
    std::unique_ptr<Controller> ctl;
};

class TestSystemUsbUpdate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString bin = sourceDir() + "/tools/boardsim/bin";
        QVERIFY(QFileInfo(bin + "/reboot").isExecutable());
        // The stand-ins come first: a test never reboots the host.
        qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
    }

    void bothPrograms()
    {
        // Round 1 begins with the start script that round 0 produced, so a second update must
        // leave that script byte for byte the same.
        for (int round = 0; round < 2; ++round) {
            Board b;
            QString error;
            QVERIFY2(b.setUp(true, &error), qPrintable(error));
            if (round == 1)  // the start script as the first update left it
                writeAll(b.root + "/etc/init.d/RkLunch.sh", scriptAfterFirst);
            QVERIFY(b.package("usb", "vorel-2.0.pk", {{"VORELV2", "new panel"}, {"vorelv3-web", "new web"}}));
            QTRY_COMPARE_WITH_TIMEOUT(b.label(), kSuccessReboot, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(b.commands().contains("reboot"), 3000);
            QCOMPARE(readAll(b.root + "/oem/usr/bin/VORELV2"), QByteArray("new panel"));
            QCOMPARE(readAll(b.root + "/oem/usr/bin/vorelv3-web"), QByteArray("new web"));
            QVERIFY(QFileInfo(b.root + "/oem/usr/bin/VORELV2").isExecutable());
            // The installed program must be executable and must not be writable by others.
            QVERIFY(!(QFileInfo(b.root + "/oem/usr/bin/VORELV2").permissions() & QFile::WriteOther));
            // A full update empties the whole .config folder, including MyApp(not clear).
            QCOMPARE(QDir(b.root + "/oem/.config").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            const QString script = QString::fromUtf8(readAll(b.root + "/etc/init.d/RkLunch.sh"));
            QCOMPARE(script.count(kWebLine), 1);
            // The web line must appear exactly once, right after the panel line.
            QVERIFY(script.contains(kPanelLine + "\n" + kWebLine + "\n"));
            if (round == 0)
                scriptAfterFirst = script.toUtf8();
            else
                QCOMPARE(script.toUtf8(), scriptAfterFirst);
            QVERIFY(b.commands().contains("sync"));
            // A package without mcu.bin sends nothing to the MCU.
            QVERIFY(b.mcuFrames().isEmpty());
            QVERIFY(!b.ctl->updateBackButton->isVisible());
        }
    }

    void mcuImage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("withPanel");
        QTest::addColumn<QStringList>("frames");
        // 2048 bytes travel in two 1030-byte data frames, so each frame carries 1024 image bytes
        // plus 6 more. For 2049 the extra byte goes in a third frame of 1+6 = 7 bytes.
        const QStringList two{"update-start:8", "update-data:1030", "update-data:1030", "update-end:8"};
        QTest::newRow("2048, image only") << 2048 << false << two;
        QTest::newRow("2049, image only") << 2049 << false
                                          << QStringList{"update-start:8", "update-data:1030", "update-data:1030",
                                                         "update-data:7", "update-end:8"};
        // Even when VORELV2 comes with the image, the run ends with the MCU message and the panel
        // file stays old, as checked below.
        QTest::newRow("2048, with VORELV2 but no web service") << 2048 << true << two;
    }
    void mcuImage()
    {
        QFETCH(int, size);
        QFETCH(bool, withPanel);
        QFETCH(QStringList, frames);
        Board b;
        QString error;
        QVERIFY2(b.setUp(true, &error), qPrintable(error));
        // Seeding with the size gives each row its own image bytes.
        const QByteArray image = pattern(size, size);
        QMap<QString, QByteArray> files{{"mcu.bin", image}};
        if (withPanel)
            files.insert("VORELV2", "new panel");
        QVERIFY(b.package("usb", "update-vorel.pk", files));
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), kMcuSuccess, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(b.workerDone(), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(b.mcuFrames(), frames, 2000);
        // mcusim must have put together exactly the image that was sent.
        QCOMPARE(readAll(b.root + "/mcu.image"), image);
        // Programs and settings untouched, no reboot.
        QCOMPARE(readAll(b.root + "/oem/usr/bin/VORELV2"), QByteArray("old panel"));
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp/pagestate.conf"), QByteArray("[old]\na=1\n"));
        QVERIFY(!QString::fromUtf8(readAll(b.root + "/etc/init.d/RkLunch.sh")).contains(kWebLine));
        // Waits 1200 ms so that a late reboot would already appear in the command log.
        QTest::qWait(1200);
        QVERIFY(!b.commands().contains("reboot"));
        QVERIFY(!gSystemUpdating);
    }

    void mcuNeverAnswers()
    {
        Board b;
        QString error;
        QVERIFY2(b.setUp(false, &error), qPrintable(error));
        QVERIFY(b.package("usb", "vorel.pk", {{"mcu.bin", pattern(3000, 1)}}));
        // The label must first show the in-progress text.
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), QStringLiteral("Updating..............."), 3000);
        QElapsedTimer t;
        t.start();
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), kMcuFailed, 10000);
        // Failure must take at least 4000 ms from that point.
        QVERIFY2(t.elapsed() >= 4000, qPrintable(QString::number(t.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(b.workerDone(), 3000);
        QTest::qWait(600);
        // Without acknowledgements, only the start frame is ever sent.
        QCOMPARE(b.mcuFrames(), QStringList{"update-start:8"});
        QVERIFY(b.commands().contains("sync"));
        QVERIFY(!b.commands().contains("reboot"));
    }

    // Only VORELV2: failure, Back closes the screen, a later package is ignored.
    void onlyPanelProgram()
    {
        Board b;
        QString error;
        QVERIFY2(b.setUp(true, &error), qPrintable(error));
        QVERIFY(b.package("usb", "vorel-a.pk", {{"VORELV2", "new panel"}}));
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), kFailed, 5000);
        QVERIFY(b.ctl->updateWidget->isVisible());
        QVERIFY(b.ctl->updateBackButton->isVisible());
        b.ctl->updateBackButton->click();
        // Back hides the update screen.
        QVERIFY(!b.ctl->updateWidget->isVisible());
        QVERIFY(QFile::remove(b.root + "/mnt/udisk/vorel-a.pk"));
        // A complete package placed later must not be installed within 1500 ms.
        QVERIFY(b.package("usb", "vorel-b.pk", {{"VORELV2", "newer"}, {"vorelv3-web", "newer"}}));
        QTest::qWait(1500);
        QVERIFY(!b.ctl->updateWidget->isVisible());
        QCOMPARE(readAll(b.root + "/oem/usr/bin/VORELV2"), QByteArray("old panel"));
        QVERIFY(!b.commands().contains("reboot"));
    }

    // "AVOREL" is no package, the settings package comes first and decides;
    // USBsave holds it back until the drive folder was seen (almost) empty.
    void settingsPackage()
    {
        Board b;
        QString error;
        QVERIFY2(b.setUp(true, &error), qPrintable(error));
        // With USBsave set, none of the three packages may be acted on.
        USBsave = true;
        QVERIFY(b.package("usb", "AVOREL.pk", {{"VORELV2", "x"}, {"vorelv3-web", "x"}}));
        QVERIFY(b.package("settings", "RCPConfigs.pk", {{"pagestate.conf", "[new]\na=2\n"}, {"other.conf", "[o]\n"}}));
        QVERIFY(b.package("usb", "vorel-z.pk", {{"VORELV2", "x"}, {"vorelv3-web", "x"}}));
        QTest::qWait(1300);
        QVERIFY(!b.ctl->updateWidget->isVisible());
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp/pagestate.conf"), QByteArray("[old]\na=1\n"));
        // Nothing may be staged in oem/updates while USBsave is set.
        QCOMPARE(QDir(b.root + "/oem/updates").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        // Drive pulled: the folder is empty for a poll, which clears USBsave.
        const QString drive = b.root + "/mnt/udisk";
        // The drive folder is removed and made again, so one poll sees it empty.
        QVERIFY(QDir(drive).removeRecursively() && QDir().mkpath(drive));
        QTRY_VERIFY_WITH_TIMEOUT(!USBsave, 2000);
        QVERIFY(b.package("usb", "AVOREL.pk", {{"VORELV2", "x"}, {"vorelv3-web", "x"}}));
        QVERIFY(b.package("settings", "RCPConfigs.pk", {{"pagestate.conf", "[new]\na=2\n"}, {"other.conf", "[o]\n"}}));
        QVERIFY(b.package("usb", "vorel-z.pk", {{"VORELV2", "x"}, {"vorelv3-web", "x"}}));
        // Once USBsave has cleared, the settings package wins over the program package: the label
        // reports the import and a reboot follows.
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), kImported, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(b.commands().contains("reboot"), 3000);
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp/pagestate.conf"), QByteArray("[new]\na=2\n"));
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp/other.conf"), QByteArray("[o]\n"));
        // The program package was not installed, and MyApp(not clear) keeps its file.
        QCOMPARE(readAll(b.root + "/oem/usr/bin/VORELV2"), QByteArray("old panel"));
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp(not clear)/profiles.conf"), QByteArray("[p]\nb=2\n"));
    }

    // A hostile package writes nothing outside the staging folder and installs nothing.
    void hostilePackage()
    {
        Board b;
        QString error;
        QVERIFY2(b.setUp(true, &error), qPrintable(error));
        using tartest::Entry;
        const QString tmp = b.dir.filePath("hostile.pk");
        // The tar entries point outside the staging folder: a parent-relative path, an absolute
        // path under the board root, and a symlink into oem/usr/bin followed by a file written
        // through it.
        QVERIFY(tartest::writeTar(tmp, {{Entry::File, "VORELV2", "evil", {}},
                                        {Entry::File, "vorelv3-web", "evil", {}},
                                        {Entry::File, "../x", "evil", {}},
                                        {Entry::File, b.root + "/oem/abs", "evil", {}},
                                        {Entry::Symlink, "link", {}, b.root + "/oem/usr/bin"},
                                        {Entry::File, "link/VORELV2", "evil", {}}}));
        // A rename puts the finished tar on the drive in one step.
        QVERIFY(QFile::rename(tmp, b.root + "/mnt/udisk/vorel-h.pk"));
        QTRY_COMPARE_WITH_TIMEOUT(b.label(), kFailed, 5000);
        QTest::qWait(600);
        // No entry may land outside staging, and no program may be replaced.
        QVERIFY(!QFileInfo::exists(b.root + "/oem/x"));
        QVERIFY(!QFileInfo::exists(b.root + "/oem/abs"));
        QCOMPARE(readAll(b.root + "/oem/usr/bin/VORELV2"), QByteArray("old panel"));
        QCOMPARE(readAll(b.root + "/oem/.config/MyApp/pagestate.conf"), QByteArray("[old]\na=1\n"));
        QVERIFY(!b.commands().contains("reboot"));
        // A QThread that is neither running nor finished was never started, so no install began.
        QVERIFY(!b.ctl->updateThread->isRunning() && !b.ctl->updateThread->isFinished());
    }

private:
    // Written in round 0 of bothPrograms and compared in round 1.
    QByteArray scriptAfterFirst;
};

QTEST_MAIN(TestSystemUsbUpdate)
#include "tst_system_usbupdate.moc"
