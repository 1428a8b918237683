/*
 * Checks profile save, load, copy and camera sync against real settings files wiped before every
 * test, plus the name-entry, sync and save-prompt pages. A shared PageState builder fills every
 * stored button with captions derived from its id and a few flags and values, so round trips can
 * be compared whole. Matrix helpers read and write the live matrix file and the profile matrix
 * file directly, to see whether matrix pages were copied into a profile and restored from it. The
 * sync tests turn the ordered SyncStep list into plain numbers and run syncAfterLoad with
 * recording callbacks, so order, auto-mode steps and pauses compare as lists.
 */
#include "ctlcmd.h"
#include "globals.h"
#include "profileflow.h"
#include "profilenamepage.h"
#include "profileprompts.h"
#include "settingsnames.h"
#include "testroot.h"
#include "uiglobals.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace profiles;
using settings::PageState;
using settings::SlotSetup;

class TestProfiles : public QObject
{
    Q_OBJECT
public:
    explicit TestProfiles(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;

    // Captions s<id> and t<id> and enabled on even ids make every button differ; button 18's text
    // is a parameter because the matrix test varies it together with the save input.
    static PageState page(const QString &b18 = QStringLiteral("Matrix \nHold to turn off"))
    {
        PageState p;
        for (int id : settings::storedButtonIds())
            p.buttons[id] = {QByteArray(), QStringLiteral("s%1").arg(id), QStringLiteral("t%1").arg(id), id % 2 == 0};
        p.buttons[18].text = b18;
        p.flags.wbautoflag = true;
        p.flags.panreverseflag = true;
        p.values.satdataint = 5;
        p.values.gamdatafloat = 0.45f;
        p.knobs.wb2clickedid = 1;
        p.usermatrixid = 3;
        return p;
    }

    // Writes six matrix pages with rgain value+m, so each page is identifiable: value 10 gives 11
    // to 16, value 50 gives 51 to 56.
    static void writeMatrix(int camAddress, int value)
    {
        auto s = settings::open(settings::names::kLiveOrg, settings::names::kMatrixApp);
        for (int m = 1; m <= 6; ++m) {
            s->beginGroup(settings::matrixGroup(camAddress, m));
            s->setValue("rgain", value + m);
            s->setValue("modeid", 1);
            s->endGroup();
        }
    }
    static QVariant matrixValue(int camAddress, int m)
    {
        auto s = settings::open(settings::names::kLiveOrg, settings::names::kMatrixApp);
        return s->value(settings::matrixGroup(camAddress, m) + "/rgain");
    }
    // Only page 1's group is checked, as the sign that the matrix pages were copied into the
    // profile slot.
    static bool profileHasMatrix(int slot)
    {
        auto s = settings::open(settings::names::kProfileOrg, settings::names::kProfileMatrixApp);
        return s->childGroups().contains(settings::profileMatrixGroup(slot, 1));
    }

private slots:
    void init() { m_root.wipeConfig(); }

    // The returned name shows which source won: typed text first, then the radio caption when the
    // typed name is empty; slot -1 is refused with an empty result and no profile.
    void saveWithEmptyNameKeepsStoredName()
    {
        SaveInputs in{2, page(), {"485", "QX60-MK", "1080p", "25 fps", 0, 0, "0.0.0.0"}, "CAMA", "43", "", 1};
        QCOMPARE(saveCurrentToProfile(in), QStringLiteral("CAMA"));
        // The prompt refreshes the radio captions from the file; saving again untyped keeps the name.
        in.radioCaption = profileNames().at(2);
        in.typedName.clear();
        QCOMPARE(saveCurrentToProfile(in), QStringLiteral("CAMA"));
        QCOMPARE(profileNames().at(2), QStringLiteral("CAMA"));
        // A free slot saved untyped takes its radio button's start caption.
        in.slot = 5;
        in.radioCaption = "T";
        QCOMPARE(saveCurrentToProfile(in), QStringLiteral("T"));
        // The name list covers slots 0 to 6, here with only slots 2 and 5 named.
        QCOMPARE(profileNames(), (QStringList{"", "", "CAMA", "", "", "T", ""}));
        // No radio button checked: refused, nothing written.
        in.slot = -1;
        QVERIFY(saveCurrentToProfile(in).isEmpty());
        QVERIFY(!hasProfile(-1));
    }

    // A profile saved to slot 4 reads back with the same page, setup and file name.
    void loadGivesBackWhatWasSaved()
    {
        const SlotSetup setup{"ip", "Universal", "UHD", "59.94 fps", 0, 0, "127.0.0.1"};
        saveCurrentToProfile({4, page(), setup, "STUDIO", "T", "Matrix", 2});
        const auto d = readProfileForLoad(4, 2);
        QVERIFY(d);
        QVERIFY(d->page == page());  // reverse flags included
        QCOMPARE(d->setup, setup);
        QCOMPARE(d->filename, QStringLiteral("STUDIO"));
        QVERIFY(!readProfileForLoad(3, 2));  // empty slot: the caller resets to defaults
    }

    // Matrix pages go into the profile only for the RS-485 QX60-MK row whose button 18 reads
    // Matrix with the hold hint; a QX71* model, an IP link or a plain Matrix caption skip the
    // copy.
    void matrixPagesTravelOnlyWhereAllowed_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("b18");
        QTest::addColumn<bool>("copied");
        QTest::newRow("rs485 with matrix") << "QX60-MK" << "485" << "Matrix \nHold to turn off" << true;
        QTest::newRow("QX71") << "QX71*" << "485" << "Matrix \nHold to turn off" << false;
        QTest::newRow("over ip") << "Universal" << "ip" << "Matrix \nHold to turn off" << false;
        QTest::newRow("matrix not offered") << "QX60-MK" << "485" << "Matrix" << false;
    }
    void matrixPagesTravelOnlyWhereAllowed()
    {
        QFETCH(QString, model);
        QFETCH(QString, link);
        QFETCH(QString, b18);
        QFETCH(bool, copied);
        writeMatrix(3, 10);
        saveCurrentToProfile({1, page(b18), {link, model, "1080p", "25 fps", 0, 3, ""}, "P", "42", b18, 3});
        QCOMPARE(profileHasMatrix(1), copied);
        // Loading then shows whether pages came from the profile: copied rows bring back 10+m (12
        // for page 2, 16 for page 6), otherwise the live 50+m values (52, 56) remain.
        writeMatrix(3, 50);  // the camera's pages change after the save
        QVERIFY(readProfileForLoad(1, 3));
        QCOMPARE(matrixValue(3, 2).toInt(), copied ? 12 : 52);
        QCOMPARE(matrixValue(3, 6).toInt(), copied ? 16 : 56);
    }

    // Slots 2, 3 and 5 get their own ids and addresses; slot 3 uses IP, so it is not a usable
    // target for an RS-485 source, and an empty caption is refused too.
    void copyToCameras2And5()
    {
        for (int slot : {2, 3, 5})
            settings::saveSlotSetup(slot, {slot == 3 ? "ip" : "485", "Universal", "UHD", "25 fps", slot * 10, slot,
                                           QStringLiteral("192.168.1.%1").arg(slot)});
        QVERIFY(copyTargetUsable(2, "485", "20"));
        QVERIFY(!copyTargetUsable(3, "485", "30"));  // other link
        QVERIFY(!copyTargetUsable(5, "485", ""));     // no caption
        writeMatrix(1, 70);
        QStringList flags = settings::loadSavedFlags();
        const SlotSetup current{"485", "QX60-MK", "1080i", "50 fps", 99, 1, "0.0.0.0"};
        const PageState p = page();
        // Each target takes the source's model, resolution, frame rate and page, keeps its own RCP
        // id, camera id and IP, gets saved flag 1, and receives camera 1's matrix pages, so page 4
        // reads 70+4 = 74.
        copyToSlots({2, 5}, current, p, 1, true, flags);
        PageState expected = p;
        // Copied pages are stored with both reverse flags false.
        expected.flags.tiltreverseflag = expected.flags.panreverseflag = false;
        for (int t : {2, 5}) {
            const SlotSetup s = settings::loadSlotSetup(t);
            QCOMPARE(s.cammodel, QStringLiteral("QX60-MK"));
            QCOMPARE(s.resolution, QStringLiteral("1080i"));
            QCOMPARE(s.RCPidint, t * 10);  // ids untouched
            QCOMPARE(s.camidint, t);
            QCOMPARE(s.ipstring, QStringLiteral("192.168.1.%1").arg(t));  // each keeps its own camera
            QVERIFY(settings::loadCameraPage(t) == expected);
            QCOMPARE(settings::loadSavedFlags().at(t), QStringLiteral("1"));
            QCOMPARE(matrixValue(t, 4).toInt(), 74);
        }
        // Slot 3 was not in the target list, so its setup and missing page stay as they were.
        QCOMPARE(settings::loadSlotSetup(3).cammodel, QStringLiteral("Universal"));
        QVERIFY(!settings::hasCameraPage(3));
    }

    // Knob 1 (slot_revdata(50)) writes the character indexed by savefilenum at the current
    // position; knob 2 (51) moves savefilepositon. Trace: B then C at position 0, step to the end
    // and append '1' giving C1, step back onto C, which sets savefilenum to 2, then index 3
    // replaces it, giving D1.
    void nameEntryWithKnobs()
    {
        ProfileNamePage namePage;
        namePage.openEntry();
        QVERIFY(savefileflag);
        auto turn1 = [&](int index) {
            savefilenum = index;
            namePage.slot_revdata(50);
        };
        auto turn2 = [&](int pos) {
            // The position is clamped to 0..savefilelinelength; a position equal to the length is
            // one past the last character, where new characters are appended.
            savefilepositon = qBound(0, pos, savefilelinelength);
            namePage.slot_revdata(51);
        };
        turn1(1);  // B
        turn1(2);  // C replaces it
        QCOMPARE(namePage.name(), QStringLiteral("C"));
        turn1(2);  // the length is taken before each change
        turn2(1);
        QCOMPARE(savefilenum, 0);  // at the end: start from A
        turn1(27);  // '1'
        QCOMPARE(namePage.name(), QStringLiteral("C1"));
        turn1(27);
        turn2(0);  // back onto 'C': continue from it
        QCOMPARE(savefilenum, 2);
        turn1(savefilenum + 1);
        QCOMPARE(namePage.name(), QStringLiteral("D1"));
        // Clear empties the name and resets both position and length to 0.
        QTest::mouseClick(namePage.clearButton(), Qt::LeftButton);
        QVERIFY(namePage.name().isEmpty());
        QCOMPARE(savefilepositon, 0);
        QCOMPARE(savefilelinelength, 0);
        QSignalSpy accepted(&namePage, &ProfileNamePage::accepted);
        QTest::mouseClick(namePage.acceptButton(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        // Cancel clears savefileflag and hides the page.
        QTest::mouseClick(namePage.cancelButton(), Qt::LeftButton);
        QVERIFY(!savefileflag);
        QVERIFY(!namePage.isVisible());
    }

    void syncSequenceFollowsModelAndFlags()
    {
        settings::PageFlags f;
        f.expautoflag = true;
        f.zfautoflag = true;
        f.vflipflag = true;
        // Adjust steps map to their command and other kinds to -1 - kind, so auto steps show as
        // AWB -2, AE -3 and AF -4 in the list.
        auto cmds = [](const std::vector<SyncStep> &steps) {
            QList<int> out;
            for (const SyncStep &s : steps)
                out << (s.kind == SyncStep::Kind::Adjust ? s.cmd : -1 - int(s.kind));
            return out;
        };
        constexpr int AWB = -2, AE = -3, AF = -4;
        const auto ip = syncSteps("Universal", "ip", f, 1, 200);
        QCOMPARE(cmds(ip), (QList<int>{CTL_SET_3F_0401, AWB, CTL_SATURATION_DIRECT, CTL_HUE_DIRECT,
                                       CTL_APERTURE_DIRECT, AE, CTL_IRIS_DIRECT, CTL_EXPCOMP_ON, CTL_EXPCOMP_DIRECT,
                                       CTL_SET_2C, CTL_GAMMA, CTL_NR_2D, CTL_7E_0446_SET, CTL_7E_0445_SET,
                                       CTL_ZOOM_DIRECT, AF, CTL_FLIP_ON, CTL_MIRROR_OFF, CTL_51_OFF, CTL_ICR_OFF,
                                       CTL_RGAIN_DIRECT, CTL_BGAIN_DIRECT}));
        // Indexes follow the list above: step 1 is auto white balance carrying mode 1, step 5 auto
        // exposure on from expautoflag, step 13 pauses 400 before the zoom at 14, step 16 is the
        // flip pause; other steps use the 200 period and the last has none.
        QCOMPARE(ip[1].wbmode, 1);
        QVERIFY(ip[5].on);
        QCOMPARE(ip[13].pauseMs, 400);  // before the zoom
        QCOMPARE(ip[16].pauseMs, 400);  // after the flip
        QCOMPARE(ip.back().pauseMs, 0);
        QCOMPARE(ip[2].pauseMs, 200);

        settings::PageFlags manual;
        // With all flags off on this model, shutter and gain replace exposure compensation, A5 is
        // followed by the alternate NR at the normal period, and focus precedes zoom with a
        // doubled pause.
        const auto qx82 = syncSteps("QX82*/92*", "485", manual, 0, 100);
        const QList<int> c82 = cmds(qx82);
        QCOMPARE(c82.at(1), CTL_SATURATION_DIRECT_A1);  // no 3F step for this model
        QVERIFY(c82.contains(CTL_SHUTTER_DIRECT) && c82.contains(CTL_GAIN_DIRECT) && !c82.contains(CTL_EXPCOMP_ON));
        const int a5 = c82.indexOf(CTL_SET_A5);
        QCOMPARE(c82.at(a5 + 1), CTL_NR_ALT);
        QCOMPARE(qx82[a5].pauseMs, 100);
        const int focus = c82.indexOf(CTL_FOCUS_DIRECT);
        QCOMPARE(c82.at(focus + 1), CTL_ZOOM_DIRECT);
        QCOMPARE(qx82[focus].pauseMs, 200);

        QVERIFY(cmds(syncSteps("Universal", "485", manual, 0, 100)).contains(CTL_NR));
        QVERIFY(cmds(syncSteps("QX71*", "485", manual, 0, 100)).contains(CTL_NR));
        QVERIFY(cmds(syncSteps("QX80*/9**", "485", manual, 0, 100)).contains(CTL_NR_2D3D));
        QCOMPARE(cmds(syncSteps("QX610e", "485", manual, 0, 100)).first(), int(CTL_SET_3F_0401));
    }

    // On RS-485 QX60-MK the resolution is set first, followed by a 10000 ms wait before the
    // notice; with Universal over IP the notice comes first and the resolution is set last, 200 ms
    // after hiding the notice.
    void syncRunsInOrderWithItsWaits()
    {
        QList<QString> calls;
        SyncActions a;
        a.adjust = [&](int c) { calls << QString::number(c); };
        a.autoWhiteBalance = [&](bool on, int m) { calls << QStringLiteral("awb%1/%2").arg(on).arg(m); };
        a.autoExposure = [&](bool on) { calls << QStringLiteral("ae%1").arg(on); };
        a.autoFocus = [&](bool on) { calls << QStringLiteral("af%1").arg(on); };
        a.wait = [&](int ms) { calls << QStringLiteral("wait%1").arg(ms); };
        LoadSyncHooks h;
        h.resolutionSet = [&] { calls << "res"; };
        h.showNotice = [&](const QString &t) { calls << t; };
        h.hideNotice = [&] { calls << "hide"; };
        camidint = 6;
        settings::PageFlags f;
        syncAfterLoad("QX60-MK", "485", f, 0, a, h);
        QCOMPARE(calls.mid(0, 3), (QList<QString>{"res", "wait10000", "Load and Sync in progress"}));
        QCOMPARE(calls.last(), QStringLiteral("hide"));
        QCOMPARE(calls.count("wait100"), 18);  // 21 steps: two doubled pauses, none after the last
        QCOMPARE(calls.count("wait200"), 2);

        calls.clear();
        syncAfterLoad("Universal", "ip", f, 0, a, h);
        QCOMPARE(calls.first(), QStringLiteral("Load and Sync in progress"));
        QCOMPARE(calls.mid(calls.size() - 3), (QList<QString>{"hide", "wait200", "res"}));
        QCOMPARE(resolutionSettleMs("QX80*/9**"), 4000);
        QCOMPARE(resolutionSettleMs("QX71*"), 2000);
        QCOMPARE(resolutionSettleMs("QX610e"), 0);
    }

    // The sync callback checks the page mid-run (button disabled, progress text) and receives the
    // period for the link read from viscatype at click time: 100 for RS-485, 200 for IP.
    void syncPageAndSavePrompt()
    {
        SyncCameraPage sync;
        QList<int> periods;
        sync.setSync([&](int ms) {
            QVERIFY(!sync.syncButton()->isEnabled());
            QCOMPARE(sync.resultLabel()->text(), QStringLiteral("Sync in progress"));
            periods << ms;
        });
        sync.openPage();
        viscatype = "485";
        QTest::mouseClick(sync.syncButton(), Qt::LeftButton);
        viscatype = "ip";
        QTest::mouseClick(sync.syncButton(), Qt::LeftButton);
        QCOMPARE(periods, (QList<int>{100, 200}));
        QCOMPARE(sync.resultLabel()->text(), QStringLiteral("Complete"));
        QVERIFY(sync.syncButton()->isEnabled());
        // After a sync the page clears syncOffer but stays open until Skip is clicked.
        QVERIFY(!sync.syncOffer);
        QVERIFY(sync.isVisible());  // stays until Skip
        QTest::mouseClick(sync.skipButton(), Qt::LeftButton);
        QVERIFY(!sync.isVisible());

        // Clicking Yes emits yes once and hides the box.
        SavePromptBox prompt;
        QSignalSpy yes(&prompt, &SavePromptBox::yes);
        prompt.show();
        QTest::mouseClick(prompt.yesButton(), Qt::LeftButton);
        QCOMPARE(yes.count(), 1);
        QVERIFY(!prompt.isVisible());
    }

    // Only the RS-485 QX60-MK load stores the matrix page id for its slot; the IP and QX71* loads
    // leave slots 8 and 9 without a camera page.
    void finishLoadRemembersMatrixPageOnRs485Only()
    {
        finishLoad("QX60-MK", "485", 4, 7);
        QCOMPARE(settings::loadUserMatrixId(7), 4);
        finishLoad("Universal", "ip", 2, 8);
        finishLoad("QX71*", "485", 2, 9);
        QVERIFY(!settings::hasCameraPage(8));
        QVERIFY(!settings::hasCameraPage(9));
    }
};

// QApplication because the name, sync and prompt pages are widgets.
VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestProfiles)
#include "tst_profiles.moc"
