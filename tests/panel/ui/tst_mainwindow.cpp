/*
 * Drives one live MainWindow against a UiTestBoard seeded with a serial slot 1. It checks page
 * layout, menu and knob state, redraw codes, hold-key timing, the power-off overlay and the PIN
 * lock. The window and board are built once in initTestCase and shared by every slot, so slots run
 * in order. Each slot sets the globals it depends on (menuid1, pedflag, the *clickedid knob
 * selections, gCurrentCam's record, RCPidint, panelLocked); only some slots restore them
 * afterwards. Redraws are triggered by emitting gController->signal_datasend with a code, and the
 * window rewrites read-out buttons from the camera record. Hold and overlay timing uses real
 * waits, so these slots take several seconds.
 */
#include "camdevice.h"
#include "controller.h"
#include "mainwindow.h"
#include "pinlockpage.h"
#include "poweroff.h"
#include "settingsfiles.h"
#include "uitestboard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {
// Turns a list such as "0,2-4" into 0,2,3,4. A single number is a range whose first and last are
// the same, and empty parts between commas are skipped.
QList<int> parsePositions(const QString &text)
{
    QList<int> out;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList r = part.split('-');
        for (int p = r.first().toInt(); p <= r.last().toInt(); ++p)
            out << p;
    }
    return out;
}
}  // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        board = new UiTestBoard;
        // The slot is seeded before the window is built; the first slot's status line shows that
        // slot's link, model, format and id.
        UiTestBoard::seedSerialSlot1();
        window = new MainWindow;
        window->show();
    }
    void cleanupTestCase()
    {
        // The window goes before the board it was built against.
        delete window;
        delete board;
    }

    void startsOnTheSlotsMenuPage()
    {
        // Startup state: fixed 480x850 size, page 1 and menu 1.
        QCOMPARE(window->size(), QSize(480, 850));
        QCOMPARE(window->currentPage(), 1);
        QCOMPARE(menuid1, 1);
        QCOMPARE(window->statusLabel()->text(),
                 QStringLiteral("Group 1 · RCP 1: 485 · QX80*/9** · 1080p 59.94 fps · ID 1"));
        QVERIFY(window->pageButton(14)->isVisible());
    }

    // Each page shows exactly the positions it lists, with the widgets the page table names.
    void pageShowsItsPositions_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("positions");
        // Flat list read two at a time: a position, then the button id its stack must show.
        QTest::addColumn<QList<int>>("idsAt");  // pairs: position, button id
        QTest::newRow("system") << 0 << "0-9" << QList<int>{0, 0, 4, 4, 9, 9};
        QTest::newRow("wb") << 1 << "0-5,8,10-15" << QList<int>{2, 12, 8, 18, 14, 16, 15, 17, 10, 19, 13, 22};
        QTest::newRow("exp manual") << 2 << "0-18" << QList<int>{18, 37, 3, 26, 6, 29, 14, 33};
        QTest::newRow("zf QX80") << 3 << "6-17" << QList<int>{6, 48, 8, 141, 15, 144, 16, 145};
        QTest::newRow("osd QX80") << 4 << "0-3" << QList<int>{0, 50, 1, 51};
        QTest::newRow("adv") << 5 << "0-7,10-13" << QList<int>{0, 52, 7, 59};
        QTest::newRow("fav") << 6 << "0-17" << QList<int>{0, 23, 1, 11, 2, 170, 4, 193, 5, 194, 17, 199};
        QTest::newRow("cam model") << 7 << "0-5" << QList<int>{0, 71, 5, 76};
        QTest::newRow("output format") << 8 << "0-8" << QList<int>{0, 78, 7, 85};
        QTest::newRow("frame rate") << 9 << "0-9" << QList<int>{0, 86, 8, 94};
        QTest::newRow("profile menu") << 10 << "0-2" << QList<int>{0, 95, 2, 97};
        QTest::newRow("profile slots, load") << 11 << "0-6,8,9,14" << QList<int>{8, 99, 14, 222};
        QTest::newRow("profile copy") << 12 << "0-8" << QList<int>{7, 101, 8, 102};
        QTest::newRow("awb modes") << 13 << "0-5,10-13" << QList<int>{0, 103, 5, 108};
        QTest::newRow("maintenance") << 14 << "0-5,10-13" << QList<int>{5, 215};
        QTest::newRow("baud") << 15 << "0-5,10-13" << QList<int>{1, 115, 5, 119};
        QTest::newRow("link type") << 16 << "0-3" << QList<int>{0, 120, 2, 122};
        QTest::newRow("ip search") << 17 << "0-3" << QList<int>{1, 123, 2, 124};
        QTest::newRow("tilt setup") << 18 << "0-6,10-13" << QList<int>{0, 125, 6, 130};
        QTest::newRow("pan setup") << 19 << "0-6,10-13" << QList<int>{2, 133, 6, 136};
        QTest::newRow("cam model 2") << 20 << "0-4" << QList<int>{0, 225, 4, 140};
        QTest::newRow("fav pick 1") << 21 << "0-8,10-13" << QList<int>{0, 146, 8, 164};
        QTest::newRow("fav pick 2") << 22 << "0-9,10-13" << QList<int>{7, 161, 9, 166};
        QTest::newRow("fav pick 3") << 23 << "0-2,10-13" << QList<int>{1, 163, 2, 167};
        QTest::newRow("network") << 24 << "0,2-9,14-16" << QList<int>{0, 220};
    }
    void pageShowsItsPositions()
    {
        QFETCH(int, page);
        QFETCH(QString, positions);
        QFETCH(QList<int>, idsAt);
        // pagechoose and then pageinit, the same two calls for every page.
        window->pagechoose(page);
        window->pageinit(page);
        const QList<int> expected = parsePositions(positions);
        QList<int> shown;
        // Every position is scanned in order, so the visible list must match the expected one
        // exactly, with no extras and in the same order.
        for (int k = 0; k < pagemodel::kPositionCount; ++k) {
            if (window->slotStack(k)->isVisible())
                shown << k;
        }
        QCOMPARE(shown, expected);
        // In the "wb" row, for instance, position 2's stack must have button 12 current and
        // visible.
        for (int i = 0; i + 1 < idsAt.size(); i += 2) {
            QWidget *current = window->slotStack(idsAt[i])->currentWidget();
            QCOMPARE(current, static_cast<QWidget *>(window->pageButton(idsAt[i + 1])));
            QVERIFY(current->isVisible());
        }
    }

    void menuSelectionResetsKnobReadouts()
    {
        // Pedestal labels and a stale read-out are planted so the menu click below must visibly
        // reset them.
        pedflag = true;
        window->pageButton(21)->setText(QStringLiteral("R PED"));
        window->pageButton(22)->setText(QStringLiteral("B PED"));
        window->pageButton(19)->setText(QStringLiteral("-4"));
        window->menuButton(2)->click();
        QCOMPARE(menuid1, 2);
        QCOMPARE(window->currentPage(), 2);
        QVERIFY(!pedflag);
        QCOMPARE(window->pageButton(21)->text(), QStringLiteral("RED"));
        QCOMPARE(window->pageButton(22)->text(), QStringLiteral("BLUE"));
        QCOMPARE(window->pageButton(19)->text(), QString::number(window->values.reddataint));
        // The same menu page again re-runs the whole handler.
        pedflag = true;
        window->pageButton(21)->setText(QStringLiteral("R PED"));
        window->menuButton(2)->click();
        QVERIFY(!pedflag);
        QCOMPARE(window->pageButton(21)->text(), QStringLiteral("RED"));
        // With auto white balance the knob read-outs say so.
        window->flags.wbautoflag = true;
        window->menuButton(5)->click();
        QCOMPARE(window->pageButton(19)->text(), QStringLiteral("Auto"));
        QCOMPARE(window->pageButton(20)->text(), QStringLiteral("Auto"));
        window->flags.wbautoflag = false;
        // The clicked menu button is highlighted in white and the previously clicked one is not.
        QVERIFY(window->menuButton(5)->styleSheet().contains("background-color:white"));
        QVERIFY(!window->menuButton(2)->styleSheet().contains("background-color:white"));
    }

    void knobSelectionHousekeeping_data()
    {
        // Five selections per knob in this order, applied alike to knob 1 and knob 2; -1 means
        // none selected.
        QTest::addColumn<QList<int>>("before");  // w, e, z, f, adv
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("all default: unchanged") << QList<int>{0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("all selected: unchanged") << QList<int>{1, 2, 1, 3, 0} << QList<int>{1, 2, 1, 3, 0};
        QTest::newRow("wb default, exp selected") << QList<int>{0, 2, 0, 0, 0} << QList<int>{-1, 2, -1, -1, -1};
        QTest::newRow("wb selected, fav default") << QList<int>{1, 1, 1, 0, 0} << QList<int>{1, 1, 1, -1, -1};
        QTest::newRow("nothing selected stays") << QList<int>{-1, -1, -1, -1, -1} << QList<int>{-1, -1, -1, -1, -1};
    }
    void knobSelectionHousekeeping()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        // Pointers to the global selections let one loop seed and check both knobs.
        int *knob1[] = {&wb1clickedid, &exp1clickedid, &zf1clickedid, &fav1clickedid, &adv1clickedid};
        int *knob2[] = {&wb2clickedid, &exp2clickedid, &zf2clickedid, &fav2clickedid, &adv2clickedid};
        for (int i = 0; i < 5; ++i) {
            *knob1[i] = before[i];
            *knob2[i] = before[i];
        }
        // Clicking menu 4 runs the housekeeping under test.
        window->menuButton(4)->click();
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(*knob1[i], after[i]);
            QCOMPARE(*knob2[i], after[i]);
        }
    }

    void lockedFavLayout()
    {
        // When locked, positions 0 and 1 hide, 10 to 13 stay, the six menu buttons hide, the
        // unlock button shows and the help button moves up to y 490.
        window->panelLocked = true;
        window->menuButton(6)->click();
        QVERIFY(!window->slotStack(0)->isVisible());
        QVERIFY(!window->slotStack(1)->isVisible());
        for (int k : {10, 11, 12, 13})
            QVERIFY(window->slotStack(k)->isVisible());
        for (int m = 1; m <= 6; ++m)
            QVERIFY(!window->menuButton(m)->isVisible());
        QVERIFY(window->unlockButton()->isVisible());
        QCOMPARE(window->helpButton()->geometry(), QRect(410, 490, 91, 51));

        window->panelLocked = false;
        window->menuButton(6)->click();
        QVERIFY(window->slotStack(0)->isVisible());
        for (int m = 1; m <= 6; ++m)
            QVERIFY(window->menuButton(m)->isVisible());
        QVERIFY(!window->unlockButton()->isVisible());
        // When unlocked, the help button returns to y 690.
        QCOMPARE(window->helpButton()->geometry(), QRect(410, 690, 91, 51));
    }

    // Redraw codes write the page read-out and the Fav read-out from the record.
    void redrawCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pageReadout");
        QTest::addColumn<int>("favReadout");
        QTest::addColumn<QString>("text");
        QTest::newRow("saturation") << 14 << 12 << 168 << "10";        // table index 4
        QTest::newRow("hue") << 15 << 13 << 169 << "-5";               // table index 4
        QTest::newRow("iris") << 25 << 24 << 183 << "Close";           // index 0
        QTest::newRow("shutter") << 28 << 26 << 170 << "1/100";        // index 8, QX80 at 59.94
        QTest::newRow("gain") << 29 << 27 << 171 << "9 dB";            // level 4
        QTest::newRow("gamma") << 32 << 30 << 173 << "0.950";          // index 2
        QTest::newRow("white clip") << 36 << 34 << 175 << "100 IRE";
        QTest::newRow("agc") << 41 << 39 << 184 << "66 dB";           // value 15
        QTest::newRow("zoom") << 45 << 43 << 178 << "1234";
    }
    void redrawCodes()
    {
        QFETCH(int, code);
        QFETCH(int, pageReadout);
        QFETCH(int, favReadout);
        QFETCH(QString, text);
        // A reference into the shared record, so these values stay in place for the slots that
        // follow.
        Cam_StateInfo &s = gCurrentCam->info.state;
        s.saturation = 4;
        s.hue = 4;
        s.irisIndex = 0;
        s.shutterIndex = 8;
        s.gainLevel = 4;
        s.gamma = 2;
        s.value7E0446 = 100;
        s.value2C = 15;
        s.zoomPosition = 1234;
        // The same code must update both the page read-out and its Fav copy.
        emit gController->signal_datasend(code);
        QCOMPARE(window->pageButton(pageReadout)->text(), text);
        QCOMPARE(window->pageButton(favReadout)->text(), text);
    }

    void knobDefaultCodesFollowPedestalMode()
    {
        Cam_StateInfo &s = gCurrentCam->info.state;
        // Code 21 shows rGain when pedflag is false and value7E0146 when it is true; pedflag is
        // cleared at the end for later slots.
        s.rGain = 120;
        s.value7E0146 = -7;
        pedflag = false;
        emit gController->signal_datasend(21);
        QCOMPARE(window->pageButton(19)->text(), QStringLiteral("120"));
        pedflag = true;
        emit gController->signal_datasend(21);
        QCOMPARE(window->pageButton(19)->text(), QStringLiteral("-7"));
        pedflag = false;
    }

    void rcpIdCodeShowsLetters()
    {
        // Saved and redrawn at the end so later slots see the original id in the status line.
        const int saved = RCPidint;
        RCPidint = -1;
        // Code 46 writes the id as letters both on button 4 and in the status line.
        emit gController->signal_datasend(46);
        QCOMPARE(window->pageButton(4)->text(), QStringLiteral("A"));
        QVERIFY(window->statusLabel()->text().contains(QStringLiteral("RCP A: ")));
        RCPidint = -26;
        emit gController->signal_datasend(46);
        QCOMPARE(window->pageButton(4)->text(), QStringLiteral("Z"));
        RCPidint = saved;
        emit gController->signal_datasend(46);
    }

    void unknownRedrawCodesChangeNothing()
    {
        // Record fields are changed first, so any of these codes that did redraw would change some
        // text.
        gCurrentCam->info.state.saturation = 9;
        gCurrentCam->info.state.aperture = 11;
        QStringList before;
        // Snapshot of buttons 0 to 250 and the status line, checked unchanged after the unknown
        // codes.
        for (int id = 0; id <= 250; ++id)
            before << window->pageButton(id)->text();
        const QString status = window->statusLabel()->text();
        for (int code : {13, 60, 200, -1, 1000})
            window->slot_revdata(code);
        for (int id = 0; id <= 250; ++id)
            QCOMPARE(window->pageButton(id)->text(), before[id]);
        QCOMPARE(window->statusLabel()->text(), status);
    }

    void holdKeysFireAfterTheirTime()
    {
        QList<int> held, shortPressed;
        // The hooks capture local lists by reference, so they are reset to nullptr before this
        // slot returns.
        window->holdActionHook = [&held](int key) { held << key; };
        window->shortPressActionHook = [&shortPressed](int key) { shortPressed << key; };

        // A short press runs the short-press action and no hold action.
        window->pageButton(37)->pressed();
        // 1.8 s is under the 2 s hold time, so the release counts as a short press.
        QTest::qWait(1800);
        window->pageButton(37)->released();
        QTest::qWait(400);
        QCOMPARE(held, QList<int>{});
        QCOMPARE(shortPressed, QList<int>{37});

        // Held past 2 s: the hold action, then no short-press action on release.
        window->pageButton(57)->pressed();
        // Orange marks a key while it is held.
        QVERIFY(window->pageButton(57)->styleSheet().contains("rgb(255, 140, 0)"));
        QTRY_COMPARE_WITH_TIMEOUT(held, QList<int>{57}, 2600);
        window->pageButton(57)->released();
        QCOMPARE(shortPressed, QList<int>{37});
        QVERIFY(!window->pageButton(57)->styleSheet().contains("rgb(255, 140, 0)"));

        // The last pressed key wins.
        held.clear();
        // Key 110 is pressed first, then key 107 half a second later; after 2.3 s more only 107
        // has fired, so the newer press replaces the older one's timer.
        window->pageButton(110)->pressed();
        QTest::qWait(500);
        window->pageButton(107)->pressed();
        QTest::qWait(2300);
        QCOMPARE(held, QList<int>{107});
        window->pageButton(107)->released();
        window->pageButton(110)->released();

        // Key 120 needs 5 s.
        held.clear();
        window->pageButton(120)->pressed();
        // At 2.5 s key 120 has not fired; it must fire within the next 3 s, by its 5 s mark.
        QTest::qWait(2500);
        QCOMPARE(held, QList<int>{});
        QTRY_COMPARE_WITH_TIMEOUT(held, QList<int>{120}, 3000);
        window->pageButton(120)->released();

        window->holdActionHook = nullptr;
        window->shortPressActionHook = nullptr;
    }

    // The power key opens the overlay; only a 3 s touch on it brings the panel back,
    // and knob turns meanwhile change nothing.
    void powerOffOverlay()
    {
        window->menuButton(1)->click();
        // Saturation goes on knob 1 and button 12's text is recorded, so the knob turns under the
        // overlay can be shown to change neither.
        wb1clickedid = 1;  // saturation on knob 1
        gCurrentCam->info.state.saturation = 5;
        emit gController->signal_datasend(14);
        const QString shown = window->pageButton(12)->text();

        window->helpButton()->pressed();
        // A 1.5 s touch on the help button is too short to power off.
        QTest::qWait(1500);
        window->helpButton()->released();
        QVERIFY(window->isVisible());
        QVERIFY(!poweroffflag);

        window->helpButton()->pressed();
        // Held past its time, the help button sets poweroffflag and swaps the window for the
        // overlay.
        QTRY_VERIFY_WITH_TIMEOUT(poweroffflag, 2600);
        window->helpButton()->released();
        poweroff *overlay = window->powerOffWindow();
        QVERIFY(overlay->isVisible());
        QVERIFY(!window->isVisible());

        // Knob turns while the overlay is up leave the record and read-out alone.
        gController->slot_knobup1(1);
        gController->slot_knobup1(1);
        QTest::qWait(50);
        QCOMPARE(int(gCurrentCam->info.state.saturation), 5);
        QCOMPARE(window->pageButton(12)->text(), shown);

        QSignalSpy back(overlay, &poweroff::signal_timeout);
        // Two 2 s touches with a release between give no timeout: a release restarts the count, so
        // only an unbroken 3 s touch wakes the panel.
        QTest::mousePress(overlay, Qt::LeftButton);
        QTest::qWait(2000);
        QTest::mouseRelease(overlay, Qt::LeftButton);
        QTest::mousePress(overlay, Qt::LeftButton);  // restarts the 3 s
        QTest::qWait(2000);
        QCOMPARE(back.count(), 0);
        QVERIFY(overlay->isVisible());
        // Up to 1.5 s more of the second touch passes its 3 s mark.
        QTRY_COMPARE_WITH_TIMEOUT(back.count(), 1, 1500);
        QTest::mouseRelease(overlay, Qt::LeftButton);
        // After the timeout the flag is cleared, the window is back and the overlay is hidden.
        QVERIFY(!poweroffflag);
        QVERIFY(window->isVisible());
        QVERIFY(!overlay->isVisible());
    }

    void autoExposureDrawing()
    {
        window->menuButton(2)->click();
        window->flags.expautoflag = true;
        exp1clickedid = -1;
        // With auto exposure, button 23 is orange, manual control 28 is greyed and disabled, 40 is
        // enabled, and position 20 replaces position 3; turning auto off reverses all of these.
        window->buttonstate(23);
        QVERIFY(window->pageButton(23)->styleSheet().contains("rgb(255,140,0)"));
        QVERIFY(!window->pageButton(28)->isEnabled());
        QVERIFY(window->pageButton(28)->styleSheet().contains("gray"));
        QVERIFY(window->pageButton(40)->isEnabled());
        QVERIFY(window->slotStack(20)->isVisible());
        QVERIFY(!window->slotStack(3)->isVisible());

        window->flags.expautoflag = false;
        window->buttonstate(23);
        QVERIFY(window->pageButton(28)->isEnabled());
        QVERIFY(!window->pageButton(40)->isEnabled());
        QVERIFY(window->slotStack(3)->isVisible());
        QVERIFY(!window->slotStack(20)->isVisible());
    }

    void knobSelectionDrawing()
    {
        window->menuButton(1)->click();
        // Selecting a control puts its id in wb1clickedid, highlights it and enables its read-out;
        // choosing another clears the first's highlight and disables its read-out.
        window->pageButton(14)->click();  // saturation on knob 1
        QCOMPARE(wb1clickedid, 1);
        QVERIFY(window->pageButton(14)->styleSheet().contains("rgb(255,140,0)"));
        QVERIFY(window->pageButton(12)->isEnabled());
        window->pageButton(17)->click();  // detail takes its place
        QCOMPARE(wb1clickedid, 2);
        QVERIFY(!window->pageButton(14)->styleSheet().contains("rgb(255,140,0)"));
        QVERIFY(!window->pageButton(12)->isEnabled());
        QVERIFY(window->pageButton(16)->isEnabled());
        // Red resets both the white-balance and the exposure selection of knob 1 to 0.
        window->pageButton(21)->click();  // back to red
        QCOMPARE(wb1clickedid, 0);
        QCOMPARE(exp1clickedid, 0);
        QVERIFY(!window->pageButton(17)->styleSheet().contains("rgb(255,140,0)"));
    }

    void pinLockRoundTrip()
    {
        window->menuButton(5)->click();
        window->pageButton(109)->click();  // "Basic Mode" opens the PIN entry for locking
        QVERIFY(window->pinPage()->isVisible());
        // Feeds the PIN from the number pad before the lock button is pressed; unlocking below
        // takes the same two numbers.
        window->slot_pinrev(12, 34);
        window->pinPage()->lockButton()->click();
        QVERIFY(window->panelLocked);
        // Locking jumps to menu 6, the favourites page.
        QCOMPARE(menuid1, 6);
        QVERIFY(window->unlockButton()->isVisible());
        // While locked, only camera buttons that have a label stay enabled; slot 2's label is
        // empty.
        QVERIFY(window->cameraButton(1)->isEnabled());   // labelled
        QVERIFY(!window->cameraButton(2)->isEnabled());  // empty
        // A locked favourite key has no hold action.
        QList<int> held;
        window->holdActionHook = [&held](int key) { held << key; };
        // Held 2.3 s, past the usual 2 s, yet a locked favourite key still fires no hold action.
        window->pageButton(193)->pressed();
        QTest::qWait(2300);
        window->pageButton(193)->released();
        QCOMPARE(held, QList<int>{});
        window->holdActionHook = nullptr;

        window->unlockButton()->click();
        window->slot_pinrev(12, 34);
        window->pinPage()->unlockButton()->click();
        QVERIFY(!window->panelLocked);
        QVERIFY(window->cameraButton(2)->isEnabled());
        QVERIFY(window->menuButton(1)->isVisible());
    }

private:
    // Owned by this object and deleted in cleanupTestCase.
    UiTestBoard *board = nullptr;
    MainWindow *window = nullptr;
};

// A full QApplication is needed, because this slot class shows widgets.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
