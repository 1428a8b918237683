/*
 * Tests the settings file layer: defaults on a fresh board, file names and key layout under the
 * board root, round trips of each stored kind, typed notation for floats and byte arrays, tolerant
 * reading of hand-written files, the three-file save of savecurrentlabel, factory reset and matrix
 * group copying. Files are opened by path under the root's oem/.config directory, so tests see
 * exactly what lands on disk. The page-state file is written later from the event loop, so tests
 * wait for it, flush it, or check that a reset discards it. Each test starts from a wiped
 * configuration.
 */
#include "globals.h"
#include "settingsfiles.h"
#include "settingsnames.h"
#include "testroot.h"

#include <QFile>
#include <QtTest>

using namespace settings;

// 101 entries, indexes 0 to 100, matching the length the label and saved-flag loaders return.
static QStringList filled(const QString &v)
{
    QStringList l;
    for (int i = 0; i < 101; ++i)
        l << v;
    return l;
}

class TestSettingsFiles : public QObject
{
    Q_OBJECT
public:
    explicit TestSettingsFiles(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;

    // Builds the INI path QSettings uses: organisation folder, then the application name plus
    // .conf; names may contain spaces and parentheses.
    QString conf(const QString &org, const QString &app) const
    {
        return m_root.path() + "/oem/.config/" + org + "/" + app + ".conf";
    }
    // Creates the folder and overwrites the file, so loaders can be fed text that no save function
    // would produce.
    void writeRaw(const QString &org, const QString &app, const QByteArray &text) const
    {
        QDir().mkpath(m_root.path() + "/oem/.config/" + org);
        QFile f(conf(org, app));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Values derive from the id so buttons differ: text is empty on multiples of 3 and otherwise
    // holds a newline, comma and slash, enabled is set on odd ids, and the stylesheet holds a
    // comment, exercising the encoding of special characters. Both reverse flags are set because
    // some saves leave them out.
    static PageState samplePage()
    {
        PageState p;
        for (int id : storedButtonIds()) {
            ButtonState b;
            b.geometry = QByteArray::number(id * 7);
            b.styleSheet = QStringLiteral("color:rgb(255, 140, 0); /* %1 */").arg(id);
            b.text = id % 3 ? QStringLiteral("Shutter \n 1/%1, x").arg(id) : QString();
            b.enabled = id % 2;
            p.buttons[id] = b;
        }
        p.flags.expautoflag = true;
        p.flags.dzoomflag = true;
        p.flags.tiltreverseflag = true;
        p.flags.panreverseflag = true;
        p.values.autowbmode = 3;
        p.values.satdataint = 9;
        p.values.huedataint = -4;
        p.values.irisdatafloat = 5.5f;
        p.values.gaindatafloat = 0.3f;
        p.values.gamdatafloat = 0.45f;
        p.values.focdataint = 8000;
        p.values.tiltdata = QStringLiteral("-12");
        p.values.pandata = QStringLiteral("170");
        p.values.panspeeddataint = 12;
        p.knobs = {1, 2, 3, 4, 0, -1, -1, 0, 2, 3};
        p.usermatrixid = 4;
        p.fav1ids = {{191, 208, 207}};
        p.fav2ids = {{200, 201, 209}};
        return p;
    }

private slots:
    void init() { m_root.wipeConfig(); }

    // With no files every loader returns defaults; loadNetwork returns false yet still fills cfg
    // with the static defaults checked below.
    void freshBoardGivesDefaults()
    {
        const LockData lock = loadLockData();
        QVERIFY(!lock.locked);
        QVERIFY(lock.pin.isEmpty());
        QCOMPARE(loadLabels(), filled(QString()));
        QCOMPARE(loadSavedFlags(), filled("0"));
        SystemConfig cfg;
        QVERIFY(!loadNetwork(cfg));
        QCOMPARE(int(cfg.dhcpEnable), 0);
        QCOMPARE(cfg.ipAddr, (std::array<uint8_t, 4>{{192, 168, 2, 177}}));
        QCOMPARE(cfg.netMask, (std::array<uint8_t, 4>{{255, 255, 255, 0}}));
        QCOMPARE(cfg.gateWay, (std::array<uint8_t, 4>{{192, 168, 2, 1}}));
        const auto rs485 = loadRs485List();
        for (int v : rs485)
            QCOMPARE(v, 1);
        // Loading creates no files.
        QVERIFY(!QDir(m_root.path() + "/oem/.config/MyApp").exists() ||
                QDir(m_root.path() + "/oem/.config/MyApp").isEmpty());
    }

    // Legacy names must survive: the label file name ends with a space, wb2clickedid is stored
    // with a trailing semicolon, and with false as the last argument tiltreverseflag is not
    // written.
    void filesLandUnderBoardRootWithLegacyNames()
    {
        saveLockData({true, QStringLiteral("0712")});
        saveSlotSetup(1, {QStringLiteral("ip"), {}, {}, {}, 1, 1, QStringLiteral("127.0.0.1")});
        saveCameraPage(1, PageState(), false);
        QVERIFY(QFile::exists(conf("MyApp", "lockflagandcode")));
        QVERIFY(QFile::exists(conf("MyApp", "ui label data ")));  // trailing space kept
        // The large page-state file is written once control is back in the event loop.
        QTRY_VERIFY(QFile::exists(conf("MyApp", "main flag and data")));
        QSettings s(conf("MyApp", "main flag and data"), QSettings::IniFormat);
        s.beginGroup("camera1");
        QVERIFY(s.childKeys().contains("wb2clickedid;"));
        QVERIFY(!s.childKeys().contains("wb2clickedid"));
        QVERIFY(s.childKeys().contains("wb1clickedid"));
        QVERIFY(!s.childKeys().contains("tiltreverseflag"));
        // The exact key count guards the layout, so adding or dropping any key breaks this check.
        QCOMPARE(s.childKeys().size(), 210 * 4 + 11 + 23 + 10 + 1 + 6);
    }

    void roundTrips()
    {
        saveLockData({true, QStringLiteral("0712")});
        LockData lock = loadLockData();
        QVERIFY(lock.locked);
        QCOMPARE(lock.pin, QStringLiteral("0712"));
        // saveLockFlag rewrites only the flag, so the PIN stays.
        saveLockFlag(false);
        lock = loadLockData();
        QVERIFY(!lock.locked);
        QCOMPARE(lock.pin, QStringLiteral("0712"));  // unlock keeps the old PIN

        QStringList labels = filled(QString());
        labels[1] = "C";
        labels[12] = "12";
        labels[100] = "A, B";  // separator characters survive the list encoding
        saveLabels(labels);
        QCOMPARE(loadLabels(), labels);

        QStringList flags = filled("0");
        flags[7] = "1";
        saveSavedFlags(flags);
        QCOMPARE(loadSavedFlags(), flags);

        SystemConfig cfg;
        cfg.dhcpEnable = 1;
        cfg.ipAddr = {{10, 0, 0, 255}};
        cfg.netMask = {{255, 255, 0, 0}};
        cfg.gateWay = {{10, 0, 0, 1}};
        saveNetwork(cfg);
        SystemConfig back;
        QVERIFY(loadNetwork(back));
        QCOMPARE(int(back.dhcpEnable), 1);
        QCOMPARE(back.ipAddr, cfg.ipAddr);
        QCOMPARE(back.netMask, cfg.netMask);
        QCOMPARE(back.gateWay, cfg.gateWay);

        std::array<int, kRs485AddressCount> rs{{1, 0, 1, 1, 0, 1, 1, 1}};
        saveRs485List(rs);
        QCOMPARE(loadRs485List(), rs);

        const SlotSetup setup{"485", "QX60-MK", "1080p", "59.94 fps", -3, 4, "0.0.0.0"};
        saveSlotSetup(42, setup);
        QCOMPARE(loadSlotSetup(42), setup);
        // With false as the last argument the setup fields change but RCPidint and camidint keep
        // -3 and 4.
        saveSlotSetup(42, {"ip", "Universal", "UHD", "25 fps", 9, 9, "127.0.0.1"}, false);
        const SlotSetup partly = loadSlotSetup(42);
        QCOMPARE(partly.viscatype, QStringLiteral("ip"));
        QCOMPARE(partly.RCPidint, -3);  // ids untouched
        QCOMPARE(partly.camidint, 4);

        const PageState page = samplePage();
        // With true the reverse flags are stored as well, so the loaded page equals samplePage
        // including them.
        saveCameraPage(5, page, true);
        QVERIFY(hasCameraPage(5));
        QVERIFY(!hasCameraPage(6));
        QVERIFY(loadCameraPage(5) == page);
        saveUserMatrixId(5, 2);
        QCOMPARE(loadUserMatrixId(5), 2);
    }

    void floatsAndByteArraysUseTypedNotation()
    {
        // flushPendingWrites forces the deferred page write so the file can be read at once;
        // @Variant( and @ByteArray( are QSettings' INI notation for those types.
        saveCameraPage(1, samplePage(), false);
        flushPendingWrites();
        QFile f(conf("MyApp", "main flag and data"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("irisdatafloat=@Variant("));
        QVERIFY(text.contains("geometry0=@ByteArray("));
    }

    void legacyFileVariantsLoad()
    {
        // As another writer may leave them: a key without the semicolon, a short
        // address, a non-number part, a short label list, a short RS-485 list.
        writeRaw("MyApp", "main flag and data",
                 "[camera3]\nwb1clickedid=2\nwb2clickedid=1\nexp1clickedid=4\ntext12=5.6\nenable12=true\n"
                 "stylesheet12=\"color:white; border: none;\"\n");
        const PageState p = loadCameraPage(3);
        QCOMPARE(p.knobs.wb1clickedid, 2);
        // Only the semicolon form of wb2clickedid is read, so the plain key leaves it at 0, while
        // text, stylesheet and enabled of button 12 load and button 13 stays disabled.
        QCOMPARE(p.knobs.wb2clickedid, 0);
        QCOMPARE(p.knobs.exp1clickedid, 4);
        QCOMPARE(p.buttons.at(12).text, QStringLiteral("5.6"));
        QCOMPARE(p.buttons.at(12).styleSheet, QStringLiteral("color:white; border: none;"));
        QVERIFY(p.buttons.at(12).enabled);
        QVERIFY(!p.buttons.at(13).enabled);

        writeRaw("MyApp", "Networkdata",
                 "[networks]\nDHCP=0\nstaticIP=10.1.2\nstaticNetmask=255.x.255.0\nstaticGateway=10.1.300.254\n");
        SystemConfig cfg;
        cfg.dhcpEnable = 1;
        QVERIFY(loadNetwork(cfg));
        QCOMPARE(int(cfg.dhcpEnable), 0);
        QCOMPARE(cfg.ipAddr, (std::array<uint8_t, 4>{{10, 1, 2, 0}}));
        QCOMPARE(cfg.netMask, (std::array<uint8_t, 4>{{255, 0, 255, 0}}));
        QCOMPARE(cfg.gateWay, (std::array<uint8_t, 4>{{10, 1, 0, 254}}));

        // A short label list is padded to 101 entries with empty strings, and the leading empty
        // item keeps B at index 2.
        writeRaw("MyApp", "rcplabelgroup", "[rcplabelgroup]\nrcplabelgroup=, 1, B\n");
        const QStringList labels = loadLabels();
        QCOMPARE(labels.size(), 101);
        QCOMPARE(labels[2], QStringLiteral("B"));
        QCOMPARE(labels[100], QString());

        writeRaw("MyApp", "rs485camid", "[rs485camidlist]\nrs485camidlist=1, 0, 1\n");
        // A three-item RS-485 list is padded with zeros to all eight addresses.
        QCOMPARE(loadRs485List(), (std::array<int, 8>{{1, 0, 1, 0, 0, 0, 0, 0}}));
    }

    // savecurrentlabel marks the slot in the caller's flag list and in the file, stores the setup,
    // and stores the page without the reverse flags.
    void savecurrentlabelWritesThreeFiles()
    {
        QStringList flags = loadSavedFlags();
        const SlotSetup setup{"ip", "QX71*", "1080i", "50 fps", 7, 3, "127.0.0.1"};
        const PageState page = samplePage();
        savecurrentlabel(17, flags, setup, page);
        QCOMPARE(flags[17], QStringLiteral("1"));
        QCOMPARE(loadSavedFlags()[17], QStringLiteral("1"));
        QCOMPARE(loadSlotSetup(17), setup);
        PageState expected = page;
        expected.flags.tiltreverseflag = expected.flags.panreverseflag = false;  // not written here
        QVERIFY(loadCameraPage(17) == expected);
    }

    // eraseLiveSettings empties the MyApp folder, keeps the profile folder, and drops the
    // still-pending page write for camera 2; events are processed afterwards so any queued flush
    // would have run.
    void factoryResetKeepsProfilesAndDropsPendingWrites()
    {
        saveLabels(filled("x"));
        saveCameraPage(2, samplePage(), true);  // still pending in memory
        writeRaw("MyApp(not clear)", "saveandloadfile", "[file0]\nfilename=KEEP\n");
        QVERIFY(eraseLiveSettings());
        QCoreApplication::processEvents();  // a queued flush must not bring the file back
        QTest::qWait(20);
        QVERIFY(QDir(m_root.path() + "/oem/.config/MyApp").isEmpty());
        QVERIFY(!hasCameraPage(2));
        QVERIFY(QFile::exists(conf("MyApp(not clear)", "saveandloadfile")));
    }

    // QSettings stores group names percent-encoded, so the file shows %20 where matrixGroup
    // returns spaces; copyGroup copies every key of the live camera 2 page 3 group into slot 4
    // page 3 of the profile matrix file.
    void matrixGroupsCopyKeyByKey()
    {
        writeRaw("MyApp", "user matrix page change",
                 "[camid2%20user%20matrix%20page3]\nrgain=5\nmodeid=2\nrstylesheet=\"color:red;\"\n");
        QCOMPARE(matrixGroup(2, 3), QStringLiteral("camid2 user matrix page3"));
        copyGroup(names::kLiveOrg, names::kMatrixApp, matrixGroup(2, 3), names::kProfileOrg,
                  names::kProfileMatrixApp, profileMatrixGroup(4, 3));
        QSettings s(conf("MyApp(not clear)", "user matrix file data"), QSettings::IniFormat);
        s.beginGroup("file4 user matrix page3");
        QCOMPARE(s.value("rgain").toInt(), 5);
        QCOMPARE(s.value("modeid").toInt(), 2);
        QCOMPARE(s.value("rstylesheet").toString(), QStringLiteral("color:red;"));
    }
};

// QCoreApplication is enough because these tests create no widgets.
VOREL_TEST_MAIN_WITH_ROOT(QCoreApplication, TestSettingsFiles)
#include "tst_settingsfiles.moc"
