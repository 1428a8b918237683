/*
 * Tests the USB configuration export against the board root given to the constructor. exportToUsb
 * packs the live settings files into a tar on the drive directory. saveConfigToUsb walks the
 * notice box through its no-drive, unrecognised-drive and saved outcomes. copyConfFile is checked
 * on good and failing paths. The two export tests wipe the config first, so files from earlier
 * tests cannot reach the archive. readTar reads the archive back so member names and bytes can be
 * compared with the files on disk.
 */
#include "boardlog.h"
#include "profilestore.h"
#include "settingsfiles.h"
#include "testroot.h"
#include "usbexport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

namespace {
// Member name -> contents of a tar file.
QMap<QString, QByteArray> readTar(const QString &path)
{
    // Stays empty when the file can't be opened as a tar, so a missing archive shows up as a
    // failed key comparison rather than a crash.
    QMap<QString, QByteArray> out;
    archive *a = archive_read_new();
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        archive_entry *e = nullptr;
        while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
            QByteArray data;
            char buf[4096];
            la_ssize_t n;
            // Reads 4096-byte chunks until archive_read_data returns 0 at the end of the entry or
            // a negative value on error; an error leaves the bytes read so far.
            while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
                data.append(buf, int(n));
            // A name that appears twice keeps only the last member's contents.
            out.insert(QString::fromUtf8(archive_entry_pathname(e)), data);
        }
    }
    archive_read_free(a);
    return out;
}
}  // namespace

class TestUsbExport : public QObject
{
    Q_OBJECT
public:
    explicit TestUsbExport(const TestBoardRoot &root) : m_root(root) {}

private:
    // Held by reference, so the root passed to the constructor must outlive this test object.
    const TestBoardRoot &m_root;

private slots:
    void exportHoldsOnlyLiveSettings()
    {
        m_root.wipeConfig();
        // Lock data, a slot setup and a profile are all written, but the expected member list
        // below names only two conf files, so the profile must stay out of the archive.
        settings::saveLockData({false, "1234"});
        settings::saveSlotSetup(1, {"485", "Universal", "UHD", "25 fps", 1, 1, ""});
        profiles::saveProfile(0, {settings::PageState(), {}, "KEEP"});
        // /mnt/udisk does not exist yet under the root, and that must report failure.
        QVERIFY(!usbexport::exportToUsb());  // no drive mounted: a failure, not a success
        QDir().mkpath(m_root.path() + "/mnt/udisk");
        QVERIFY(usbexport::exportToUsb());
        const QMap<QString, QByteArray> tar = readTar(m_root.path() + "/mnt/udisk/RCPConfigs.pk");
        // "./" is the directory entry that the tar records ahead of its files.
        QCOMPARE(tar.keys(), (QStringList{"./", "./lockflagandcode.conf", "./ui label data .conf"}));
        QFile live(settings::filePath("MyApp", "ui label data "));
        QVERIFY(live.open(QIODevice::ReadOnly));
        // The archived copy must match the live settings file byte for byte.
        QCOMPARE(tar.value("./ui label data .conf"), live.readAll());
        // The intermediate tar is left behind in the root's tmp directory.
        QVERIFY(QFile::exists(m_root.path() + "/tmp/RCPConfigs.tar"));
    }

    void saveButtonFlow()
    {
        useBoardStandIns();
        m_root.wipeConfig();
        QDir(m_root.path() + "/mnt/udisk").removeRecursively();
        // Cleared so the comparison on the umount line sees only this test's board commands.
        clearBoardCommandLog(m_root.path());
        settings::saveLabels(QStringList{"", "A"});
        UsbNoticeBox box;
        // No drive directory: the result is NoDrive and the box stays hidden.
        QCOMPARE(usbexport::saveConfigToUsb(&box), usbexport::SaveResult::NoDrive);
        QVERIFY(!box.isVisible());
        QDir().mkpath(m_root.path() + "/mnt/udisk");
        // An empty drive directory counts as not inserted; the box shows the not-recognised
        // message and nothing is written.
        QCOMPARE(usbexport::saveConfigToUsb(&box), usbexport::SaveResult::NotInserted);
        QVERIFY(box.isVisible());
        QVERIFY(box.label()->text().startsWith("USB flash drive not recognized"));
        QVERIFY(!QFile::exists(m_root.path() + "/mnt/udisk/RCPConfigs.pk"));
        // One file on the drive is enough for the save to go ahead.
        QFile other(m_root.path() + "/mnt/udisk/notes.txt");  // a drive with something on it
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        QCOMPARE(usbexport::saveConfigToUsb(&box), usbexport::SaveResult::Saved);
        QCOMPARE(box.label()->text(), QStringLiteral("Save success! \n file name is RCPConfigs.pk"));
        QVERIFY(box.okButton()->isVisibleTo(&box));
        QVERIFY(readTar(m_root.path() + "/mnt/udisk/RCPConfigs.pk").contains("./rcplabelgroup.conf"));
        // A successful save unmounts the drive exactly once and issues no other board command.
        QCOMPARE(boardCommandLog(m_root.path()), QStringList{"umount " + m_root.path() + "/mnt/udisk"});
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }

    void copyReportsFailures()
    {
        const QString src = m_root.path() + "/big.bin";
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 5000 bytes of a varied pattern (byte i is i*7 mod 256), so a truncated or reordered copy
        // fails the comparison.
        QByteArray data(5000, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        f.write(data);
        f.close();
        QVERIFY(usbexport::copyConfFile(src, m_root.path() + "/copy.bin"));
        QFile c(m_root.path() + "/copy.bin");
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), data);
        // Both a missing source and a missing destination directory must return false.
        QVERIFY(!usbexport::copyConfFile(m_root.path() + "/missing", m_root.path() + "/x"));
        QVERIFY(!usbexport::copyConfFile(src, m_root.path() + "/no/such/dir/x"));
    }
};

VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestUsbExport)
#include "tst_usbexport.moc"
