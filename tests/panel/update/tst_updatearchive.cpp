// Unpacking packages from the USB drive: good packages land in the target
// folder; hostile ones write nothing outside it.
#include "tartestutil.h"
#include "updatearchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using tartest::Entry;
// Registers the entry list type so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Entry>)

class TestUpdateArchive : public QObject
{
    Q_OBJECT
private:
    // Every path under root, relative, sorted.
    static QStringList tree(const QString &root)
    {
        // Collects files and directories, including hidden and system entries, recursively. The
        // relative paths are sorted so comparisons do not depend on directory order.
        QStringList out;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        out.sort();
        return out;
    }

private slots:
    void goodPackage_data()
    {
        // The same package runs plain and gzipped, so extractArchive has to handle both from one
        // call.
        QTest::addColumn<bool>("gzip");
        QTest::newRow("tar") << false;
        QTest::newRow("tar.gz") << true;
    }
    void goodPackage()
    {
        QFETCH(bool, gzip);
        QTemporaryDir tmp;
        const QString stage = tmp.filePath("stage");
        QVERIFY(QDir().mkpath(stage));
        const QString pkg = tmp.filePath("vorel.pk");
        QVERIFY(tartest::writeTar(pkg,
                                  {{Entry::Dir, "./", {}, {}},
                                   {Entry::File, "./VORELV2", "panel", {}},
                                   {Entry::Dir, "sub", {}, {}},
                                   {Entry::File, "sub/mcu.bin", QByteArray(3000, '\x5a'), {}},
                                   {Entry::File, "empty", {}, {}}},
                                  gzip));
        const update::ExtractResult r = update::extractArchive(pkg, stage);
        QVERIFY2(r.ok, qPrintable(r.error));
        // written lists only files, in archive order, with the leading "./" removed (for example
        // "./VORELV2" becomes "VORELV2"). The empty file is included, and directories are not.
        QCOMPARE(r.written, (QStringList{"VORELV2", "sub/mcu.bin", "empty"}));
        // This is a case-sensitive sort, so "VORELV2" comes before "empty".
        QCOMPARE(tree(stage), (QStringList{"VORELV2", "empty", "sub", "sub/mcu.bin"}));
        QFile f(stage + "/sub/mcu.bin");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The full 3000 bytes must arrive intact.
        QCOMPARE(f.readAll(), QByteArray(3000, '\x5a'));
    }

    // Each hostile archive is refused, and nothing appears outside the target.
    void hostilePackage_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("outsideName");  // file an escape would create next to the target
        QTest::newRow("dot-dot") << QList<Entry>{{Entry::File, "../x", "evil", {}}} << "x";
        QTest::newRow("dot-dot inside") << QList<Entry>{{Entry::File, "a/../../x", "evil", {}}} << "x";
        // @ABS@ becomes the absolute path of the outside directory at run time, giving an absolute
        // entry name.
        QTest::newRow("absolute") << QList<Entry>{{Entry::File, "@ABS@/x", "evil", {}}} << "x";
        // The first entry links into the outside directory, and the second tries to write through
        // that link.
        QTest::newRow("symlink escape")
            << QList<Entry>{{Entry::Symlink, "link", {}, "@OUT@"}, {Entry::File, "link/x", "evil", {}}} << "x";
        QTest::newRow("symlink to file")
            << QList<Entry>{{Entry::Symlink, "VORELV2", {}, "@OUT@/x"}} << "x";
        // A hard link to the existing victim file must neither be created nor change the victim.
        QTest::newRow("hard link")
            << QList<Entry>{{Entry::Hardlink, "VORELV2", {}, "@OUT@/victim"}} << "x";
        // A character device entry named null must not become a node in the tree.
        QTest::newRow("device") << QList<Entry>{{Entry::CharDevice, "null", {}, {}}} << "null";
    }
    void hostilePackage()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, outsideName);
        QTemporaryDir tmp;
        const QString outside = tmp.filePath("outside");
        // stage sits inside outside, so any escape lands where tree(outside) can see it.
        const QString stage = tmp.filePath("outside/stage");
        QVERIFY(QDir().mkpath(stage));
        QFile victim(outside + "/victim");
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
        victim.close();
        // The placeholders are replaced here because the temporary paths exist only at run time.
        for (Entry &e : entries) {
            e.name.replace("@ABS@", outside);
            e.target.replace("@OUT@", outside);
        }
        // The archive also carries a good file first: it may land inside, nothing else may.
        entries.prepend({Entry::File, "ok", "fine", {}});
        const QString pkg = tmp.filePath("vorel.pk");
        QVERIFY(tartest::writeTar(pkg, entries));

        const update::ExtractResult r = update::extractArchive(pkg, stage);
        // Extraction must fail and also give a reason.
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // Exactly three paths may exist, so any link, device or stray file, including one left
        // inside stage, fails the test.
        QCOMPARE(tree(outside), (QStringList{"stage", "stage/ok", "victim"}));
        QVERIFY(!QFileInfo::exists(outside + "/" + outsideName) || outsideName == "victim");
        QFile v(outside + "/victim");
        QVERIFY(v.open(QIODevice::ReadOnly));
        // Still containing "keep" shows that no link write reached the victim.
        QCOMPARE(v.readAll(), QByteArray("keep"));
    }

    void notAnArchive()
    {
        QTemporaryDir tmp;
        QFile f(tmp.filePath("vorel.pk"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(700, 'x'));
        f.close();
        // 700 bytes of 'x' are not an archive, and a missing file must fail the same way.
        QVERIFY(!update::extractArchive(f.fileName(), tmp.path()).ok);
        QVERIFY(!update::extractArchive(tmp.filePath("missing.pk"), tmp.path()).ok);
    }
};

// Runs without any GUI application object, since only files are touched.
QTEST_GUILESS_MAIN(TestUpdateArchive)
#include "tst_updatearchive.moc"
