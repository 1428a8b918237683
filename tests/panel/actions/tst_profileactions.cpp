// The profile buttons driven as an operator would: the save prompt and the
// name entry, loading with and without sending the profile to the camera, the
// copy to other camera slots and the camera sync page. Checked against the
// profile and slot files and the frames the simulated camera receives.
#include "actionsboard.h"

#include "mainwindow.h"
#include "pagemodel.h"
#include "profilenamepage.h"
#include "profileprompts.h"
#include "profilestore.h"
#include "syncsequence.h"
#include "windowglobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using namespace pagemodel;


class TestProfileActions : public QObject
{
    Q_OBJECT
public:
    explicit TestProfileActions(ActionsBoard *b) : board(b) {}

private:
    ActionsBoard *board;
    MainWindow *w = nullptr;

    static settings::SlotSetup ipSlot(int id, const QString &ip)
    {
        return {QStringLiteral("ip"), QStringLiteral("Universal"), QStringLiteral("1080p"), QStringLiteral("50 fps"),
                id, id, ip};
    }
    QRadioButton *radio(int n) const { return w->findChild<QRadioButton *>(QStringLiteral("radiobutton%1").arg(n)); }
    QCheckBox *box(int n) const { return w->findChild<QCheckBox *>(QStringLiteral("checkbox%1").arg(n)); }
    // Knob 1 picks character `index` of A..Z0..9 at the current position; knob 2 moves on.
    void knobCharacter(int index)
    {
        savefilenum = index;
        w->slot_revdata(50);
    }
    void knobNext()
    {
        savefilepositon = qMin(savefilepositon + 1, savefilelinelength);
        w->slot_revdata(51);
    }
    // Index in the camera's frames (from `from` on) of the first payload matching `re`; -1 when none.
    static int indexOf(const QStringList &payloads, const char *re)
    {
        const QRegularExpression rx(QString::fromLatin1(re), QRegularExpression::CaseInsensitiveOption);
        for (int i = 0; i < payloads.size(); ++i)
            if (rx.match(payloads[i]).hasMatch())
                return i;
        return -1;
    }
    // For a look at the refreshed pages next to the other page pictures.
    void picture(const QString &name)
    {
        const QString dir = qEnvironmentVariable("VOREL_BUILD_DIR") + QStringLiteral("/screenshots/panel");
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Set-up of slot 1 through the IP search, ending on the system page.
    void setUpSlot1()
    {
        QTest::mousePress(w->cameraButton(1), Qt::LeftButton);
        QTest::qWait(2300);
        QTest::mouseRelease(w->cameraButton(1), Qt::LeftButton);
        QVERIFY(w->setupMode);
        CLICK(121);
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), int(IpSearchPage), 5000);
        CLICK(124);
        QCOMPARE(w->currentPage(), int(SystemPage));
    }

private slots:
    void initTestCase()
    {
        ActionsBoard::seedSlot(1, ipSlot(1, QStringLiteral("127.0.0.1")));
        ActionsBoard::seedSlot(2, ipSlot(2, QStringLiteral("127.0.0.2")));
        settings::SlotSetup serial = ipSlot(3, QString());
        serial.viscatype = QStringLiteral("485");
        ActionsBoard::seedSlot(3, serial);
        ActionsBoard::seedSlot(5, ipSlot(5, QStringLiteral("127.0.0.5")));
        w = new MainWindow;
        board->pointRecordsAtCamsim();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->currentSlot, 1);
    }
    void cleanupTestCase() { delete w; }

    void saveCurrentLabelToANamedProfile()
    {
        MENU(AdvPage);
        CLICK(52);  // V Flip on
        QVERIFY(w->flags.vflipflag);
        CLICK(59);
        QVERIFY(w->savePrompt()->isVisible());
        TAP(w->savePrompt()->yesButton());
        QVERIFY(!w->savePrompt()->isVisible());
        QCOMPARE(w->currentPage(), int(ProfileSlotPage));
        QVERIFY(radio(0)->isChecked());
        QCOMPARE(settings::loadSavedFlags().value(1), QStringLiteral("1"));  // the label itself is saved
        QVERIFY(settings::loadCameraPage(1).flags.vflipflag);

        CLICK(98);
        ProfileNamePage *entry = w->fileNamePage();
        QVERIFY(entry->isVisible());
        QVERIFY(savefileflag);
        knobCharacter(1);   // B
        knobCharacter(0);   // A replaces it
        knobNext();
        knobCharacter(27);  // 1
        QCOMPARE(entry->nameField()->text(), QStringLiteral("A1"));
        TAP(entry->acceptButton());

        QVERIFY(!entry->isVisible());
        QVERIFY(!savefileflag);
        QCOMPARE(w->currentPage(), int(AdvPage));  // the prompt came from the Adv page
        QCOMPARE(radio(0)->text(), QStringLiteral("A1"));
        QCOMPARE(profiles::profileNames().value(0), QStringLiteral("A1"));
        const auto stored = profiles::loadProfile(0);
        QVERIFY(stored);
        QVERIFY(stored->page.flags.vflipflag);
        QCOMPARE(stored->setup.viscatype, QStringLiteral("ip"));
        QCOMPARE(stored->setup.ipstring, QStringLiteral("127.0.0.1"));
    }

    // Saving again over the slot without typing keeps its name; "Skip" only saves the label.
    void emptyNameKeepsTheStoredName()
    {
        w->cameraButton(2)->click();
        w->cameraButton(1)->click();
        QCOMPARE(radio(0)->text(), QStringLiteral("41"));  // captions go back to their placeholders
        MENU(AdvPage);
        CLICK(52);  // V Flip off
        QVERIFY(!w->flags.vflipflag);
        CLICK(59);
        TAP(w->savePrompt()->yesButton());
        QCOMPARE(radio(0)->text(), QStringLiteral("A1"));
        QCOMPARE(radio(1)->text(), QStringLiteral("42"));  // nothing stored there
        CLICK(98);
        QVERIFY(w->fileNamePage()->nameField()->text().isEmpty());
        TAP(w->fileNamePage()->acceptButton());
        QCOMPARE(profiles::profileNames().value(0), QStringLiteral("A1"));
        QVERIFY(!profiles::loadProfile(0)->page.flags.vflipflag);

        CLICK(53);  // H Flip on, saved to the label only
        CLICK(59);
        TAP(w->savePrompt()->skipButton());
        QVERIFY(!w->savePrompt()->isVisible());
        QCOMPARE(w->currentPage(), int(AdvPage));
        QVERIFY(settings::loadCameraPage(1).flags.hflipflag);
        QVERIFY(!profiles::loadProfile(0)->page.flags.hflipflag);
    }

    // The first set-up offers the sync page; "Skip" ends the offer for good.
    void setUpOffersTheSyncPageOnce()
    {
        setUpSlot1();
        SyncCameraPage *sync = w->syncPage();
        QVERIFY(sync->isVisible());
        TAP(sync->skipButton());
        QVERIFY(!sync->isVisible());
        QVERIFY(!sync->syncOffer);
        CLICK(8);  // Apply
        setUpSlot1();
        QVERIFY(!w->syncPage()->isVisible());
        CLICK(8);
    }

    void loadWithoutSyncSendsNothing()
    {
        MENU(AdvPage);
        CLICK(52);  // V Flip on; the profile has it off
        setUpSlot1();
        CLICK(3);
        QCOMPARE(w->currentPage(), int(ProfileSlotPage));
        QVERIFY(radio(0)->isEnabled());
        QCOMPARE(radio(0)->text(), QStringLiteral("A1"));
        QVERIFY(!radio(1)->isEnabled());
        QVERIFY(!w->pageButton(98)->isVisible());
        TICK(radio(0));
        QVERIFY(w->pageButton(99)->isEnabled());
        picture(QStringLiteral("profile-load"));

        QTest::qWait(600);  // frames of the set-up
        const int from = board->camsim.count();
        CLICK(99);
        QCOMPARE(w->currentPage(), int(SystemPage));
        QVERIFY(!w->flags.vflipflag);  // the profile's value is on screen
        QVERIFY(!w->flags.hflipflag);
        QVERIFY(w->modelDataDirty);
        QTest::qWait(1000);
        QVERIFY2(board->camsim.payloads(from).isEmpty(), qPrintable(board->camsim.payloads(from).join(' ')));
        CLICK(8);
        QVERIFY(!w->modelDataDirty);
    }

    void loadWithSyncSendsTheSequenceInOrderAndSpaced()
    {
        setUpSlot1();
        CLICK(3);
        TICK(radio(0));
        CLICK(222);
        QVERIFY(w->syncProfileToCamera);
        QTest::qWait(600);
        const int from = board->camsim.count();
        QStringList noticeTexts;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            auto *notice = w->findChild<QLabel *>(QStringLiteral("loadSyncNotice"));
            if (notice && notice->isVisible() && !noticeTexts.contains(notice->text()))
                noticeTexts << notice->text();
        });
        probe.start(50);
        QElapsedTimer took;
        took.start();
        CLICK(99);
        probe.stop();
        QVERIFY(!w->syncProfileToCamera);
        QCOMPARE(w->currentPage(), int(SystemPage));
        QVERIFY(noticeTexts.contains(QStringLiteral("Load and Sync in progress")));
        QVERIFY(!w->findChild<QLabel *>(QStringLiteral("loadSyncNotice"))->isVisible());

        const auto steps = profiles::syncSteps(QStringLiteral("Universal"), QStringLiteral("ip"),
                                               settings::PageFlags{}, w->autowbmode, 200);
        int pauses = 0;
        for (const auto &s : steps)
            pauses += s.pauseMs;
        QVERIFY2(took.elapsed() >= pauses, qPrintable(QString::number(took.elapsed())));

        QStringList got;
        QTRY_VERIFY_WITH_TIMEOUT((got = board->camsim.payloads(from)).size() >= int(steps.size()) - 4, 5000);
        // White balance, exposure, zoom, auto focus, flip, mirror, infrared: in this order.
        const QList<int> at{indexOf(got, "^810104350.ff$"), indexOf(got, "^810104390.ff$"),
                            indexOf(got, "^81010447(0.){4}ff$"), indexOf(got, "^810104380.ff$"),
                            indexOf(got, "^8101046603ff$"), indexOf(got, "^8101046103ff$"),
                            indexOf(got, "^810104010.ff$")};
        for (int i = 0; i < at.size(); ++i) {
            QVERIFY2(at[i] >= 0, qPrintable(QStringLiteral("step %1 missing in %2").arg(i).arg(got.join(' '))));
            if (i > 0)
                QVERIFY2(at[i] > at[i - 1], qPrintable(got.join(' ')));
        }
        // Spacing at the camera: the whole run lasts at least most of its pauses.
        const QList<WireFrame> frames = board->camsim.frames().mid(from);
        const qint64 spanMs = (frames.at(at.last()).us - frames.at(at.first()).us) / 1000;
        QVERIFY2(spanMs >= pauses * 3 / 4, qPrintable(QStringLiteral("%1 ms").arg(spanMs)));
        QVERIFY(!w->syncPage()->syncOffer);
        CLICK(8);
    }

    // "Sync Camera(s)" of the maintenance page sends the current settings on demand.
    void syncPageSendsOnDemand()
    {
        MENU(AdvPage);
        CLICK(56);
        CLICK(111);
        SyncCameraPage *sync = w->syncPage();
        QVERIFY(sync->isVisible());
        QVERIFY(!sync->resultLabel()->isVisible());
        const int from = board->camsim.count();
        TAP(sync->syncButton());
        QCOMPARE(sync->resultLabel()->text(), QStringLiteral("Complete"));
        QVERIFY(sync->syncButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(board->camsim.payloads(from), "^810104010.ff$") >= 0, 3000);
        QVERIFY(sync->isVisible());  // stays until Skip
        TAP(sync->skipButton());
        QVERIFY(!sync->isVisible());
    }

    void copyToCameras2And5()
    {
        MENU(AdvPage);
        CLICK(55);  // Auto Infrared on: the copied state must show it
        QVERIFY(w->flags.autoinfflag);
        setUpSlot1();
        CLICK(2);
        CLICK(96);
        QCOMPARE(w->currentPage(), int(ProfileCopyPage));
        const QList<QPair<QString, bool>> expected{{"cam 1", true},      {"cam 2", true},     {"(not set)", false},
                                                   {"(not set)", false}, {"cam 5", true},     {"(not set)", false},
                                                   {"(not set)", false}};
        for (int k = 0; k < expected.size(); ++k) {
            QCOMPARE(box(k)->text().trimmed(), expected[k].first);
            QCOMPARE(box(k)->isEnabled(), expected[k].second);
            QVERIFY(!box(k)->isChecked());
        }
        QVERIFY(!w->pageButton(101)->isEnabled());
        TICK(box(1));
        QVERIFY(w->pageButton(101)->isEnabled());
        TICK(box(4));
        picture(QStringLiteral("profile-copy-targets"));
        CLICK(101);

        QCOMPARE(w->currentSlot, 2);
        QVERIFY(w->profileCopyMode);
        QCOMPARE(w->currentPage(), int(SystemPage));
        QVERIFY(w->flags.autoinfflag);  // the copied values stay on screen
        for (int t : {2, 5}) {
            const settings::SlotSetup s = settings::loadSlotSetup(t);
            QCOMPARE(s.RCPidint, t);
            QCOMPARE(s.ipstring, QStringLiteral("127.0.0.%1").arg(t));  // each keeps its own camera
            QVERIFY(settings::loadCameraPage(t).flags.autoinfflag);
            QCOMPARE(settings::loadSavedFlags().value(t), QStringLiteral("1"));
        }
        QVERIFY(!settings::hasCameraPage(3));
        QCOMPARE(gCurrentCam->ipString, QStringLiteral("127.0.0.2"));
        CLICK(8);  // Apply ends the copy
        QVERIFY(!w->profileCopyMode);
        w->cameraButton(5)->click();
        QVERIFY(w->flags.autoinfflag);
    }
};

ACTIONS_TEST_MAIN(TestProfileActions)
#include "tst_profileactions.moc"
