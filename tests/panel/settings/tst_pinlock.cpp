/*
 * Drives the PIN lock page and its lock state through the same globals and slot the knob
 * controller uses, then checks the page's buttons, error label, signals and the lock data in the
 * settings files. Knob input is simulated by setting pinleftnum and pinrightnum and calling
 * slot_pinrev, which the page shows as a four-character field. Every test starts from a wiped
 * configuration, so lock data exists only when a test saves it. The last test checks the lock
 * effects on camera and favourite button groups without any page.
 */
#include "globals.h"
#include "lockeffects.h"
#include "pinlockpage.h"
#include "settingsfiles.h"
#include "testroot.h"
#include "uiglobals.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The board root is held by reference, so the object passed to the constructor must outlive the
// whole test run.
class TestPinLock : public QObject
{
    Q_OBJECT
public:
    explicit TestPinLock(const TestBoardRoot &root) : m_root(root) {}

private:
    const TestBoardRoot &m_root;

    // Both globals are written before the slot, so global state and the displayed field agree;
    // digitsFromKnobs calls the slot alone to check only the formatting.
    static void enter(PinLockPage &page, int left, int right)
    {
        // As the controller does: the knobs move the two numbers, then signal them.
        pinleftnum = left;
        pinrightnum = right;
        page.slot_pinrev(pinleftnum, pinrightnum);
    }

private slots:
    // Runs before every test, so lock data from one test never reaches the next; tests that need
    // stored lock data save it after this.
    void init() { m_root.wipeConfig(); }

    // Each knob gives two characters, left first: a value is zero-padded to two digits (7 becomes
    // 07, 0 becomes 00) and -1 gives two dashes, so the field is always four characters long.
    void digitsFromKnobs_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << -1 << -1 << "----";
        QTest::newRow("single digit left") << 7 << -1 << "07--";
        QTest::newRow("both") << 7 << 42 << "0742";
        QTest::newRow("edges") << 99 << 0 << "9900";
        QTest::newRow("right only") << -1 << 5 << "--05";
    }
    void digitsFromKnobs()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(QString, text);
        PinLockPage page;
        page.openForLock();
        page.slot_pinrev(left, right);
        QCOMPARE(page.pinField()->text(), text);
    }

    // A half-entered PIN is refused with the page left open and nothing stored; a full PIN locks,
    // emits locked once, hides the page, clears setlockpinflag and stores the flag with the PIN
    // text.
    void lockRefusesIncompletePinThenLocks()
    {
        PinLockPage page;
        QSignalSpy lockedSpy(&page, &PinLockPage::locked);
        page.openForLock();
        // openForLock raises setlockpinflag, resets pinleftnum to -1 and shows only the lock
        // button.
        QVERIFY(setlockpinflag);
        QCOMPARE(pinleftnum, -1);
        QVERIFY(page.lockButton()->isVisibleTo(&page));
        QVERIFY(!page.unlockButton()->isVisibleTo(&page));

        enter(page, 7, -1);  // only knob 1 turned
        QTest::mouseClick(page.lockButton(), Qt::LeftButton);
        QVERIFY(!page.panelLocked());
        QVERIFY(page.errorLabel()->isVisibleTo(&page));
        QCOMPARE(page.errorLabel()->text(), QStringLiteral("Bad PIN - must be 4 digits"));
        QVERIFY(page.isVisible());
        // The refused attempt writes nothing, so the stored flag is still false.
        QVERIFY(!settings::loadLockData().locked);

        enter(page, 7, 42);  // leading zero is an ordinary digit
        QTest::mouseClick(page.lockButton(), Qt::LeftButton);
        QVERIFY(page.panelLocked());
        QCOMPARE(lockedSpy.count(), 1);
        QVERIFY(!page.isVisible());
        QVERIFY(!setlockpinflag);
        const settings::LockData stored = settings::loadLockData();
        QVERIFY(stored.locked);
        QCOMPARE(stored.pin, QStringLiteral("0742"));
    }

    // Simulates a restart with saved lock data: the opener reads Unlock, a wrong PIN or Cancel
    // leaves everything locked, and the right PIN unlocks while the file keeps the PIN.
    void restartLockedThenUnlock()
    {
        settings::saveLockData({true, QStringLiteral("0742")});
        PinLockPage page;  // a fresh start of the program
        // lockdataload is called explicitly to read the saved flag and PIN into the page's lock
        // state before panelLocked is checked.
        page.lockState().lockdataload();
        QVERIFY(page.panelLocked());
        QWidget mainWindow;
        QPushButton *opener = page.createLockUnlockButton(&mainWindow);
        QCOMPARE(opener->text(), QStringLiteral(" Unlock"));
        // The opener is still hidden within mainWindow, yet a programmatic click opens the page.
        QVERIFY(!opener->isVisibleTo(&mainWindow));
        QSignalSpy unlockedSpy(&page, &PinLockPage::unlocked);

        opener->click();
        QVERIFY(page.isVisible());
        QVERIFY(page.unlockButton()->isVisibleTo(&page));
        QVERIFY(!page.lockButton()->isVisibleTo(&page));

        enter(page, 7, 41);
        QTest::mouseClick(page.unlockButton(), Qt::LeftButton);
        QVERIFY(page.panelLocked());
        QCOMPARE(page.errorLabel()->text(), QStringLiteral("Wrong PIN - try again"));
        QTest::mouseClick(page.cancelButton(), Qt::LeftButton);  // cancel leaves it locked
        QVERIFY(page.panelLocked());
        QVERIFY(!setlockpinflag);
        QVERIFY(settings::loadLockData().locked);

        opener->click();
        // Reopening clears the field to four dashes and hides the earlier error, so each attempt
        // starts clean.
        QCOMPARE(page.pinField()->text(), QStringLiteral("----"));
        QVERIFY(!page.errorLabel()->isVisibleTo(&page));
        enter(page, 7, 42);
        QTest::mouseClick(page.unlockButton(), Qt::LeftButton);
        QVERIFY(!page.panelLocked());
        QCOMPARE(unlockedSpy.count(), 1);
        const settings::LockData stored = settings::loadLockData();
        QVERIFY(!stored.locked);
        QCOMPARE(stored.pin, QStringLiteral("0742"));  // unlock keeps the old PIN in the file

        // After a wrong attempt and an unlock, an incomplete PIN at the next lock
        // shows the lock message, not the unlock one.
        page.openForLock();
        // 3 with the right knob unset gives 03--, which the lock button refuses as incomplete.
        enter(page, 3, -1);
        QTest::mouseClick(page.lockButton(), Qt::LeftButton);
        QCOMPARE(page.errorLabel()->text(), QStringLiteral("Bad PIN - must be 4 digits"));
        QVERIFY(!page.panelLocked());
    }

    // A locked flag with an empty PIN loads as unlocked, and so does a configuration with no lock
    // file; the second lock also reports an empty stored PIN.
    void lockWithoutUsablePinStartsUnlocked()
    {
        settings::saveLockData({true, QString()});
        PinLock lock;
        lock.lockdataload();
        QVERIFY(!lock.panelLocked());
        PinLock fresh;
        // The wipe comes after fresh is built but before it loads, so only the load sees the empty
        // configuration.
        m_root.wipeConfig();
        fresh.lockdataload();
        QVERIFY(!fresh.panelLocked());
        QVERIFY(fresh.storedPin().isEmpty());
    }

    // Camera buttons 1 to 100 get captions only on multiples of ten; after locking, button 10 with
    // a caption stays enabled while 11 without one is disabled. Favourite captions change per id
    // (185, 208) or stay (200), and unlocking restores every camera button and the favourite
    // hints.
    void lockEffectsOnButtons()
    {
        QWidget w;
        QButtonGroup cams;
        QButtonGroup page;
        for (int id = 1; id <= 100; ++id)
            cams.addButton(new QPushButton(id % 10 == 0 ? QString::number(id) : QString(), &w), id);
        for (int id = 185; id <= 213; ++id)
            page.addButton(new QPushButton(QStringLiteral("x"), &w), id);
        lockeffects::applyToCameraButtons(&cams, true);
        lockeffects::applyToFavouriteCaptions(&page, true);
        QVERIFY(cams.button(10)->isEnabled());
        QVERIFY(!cams.button(11)->isEnabled());
        QCOMPARE(page.button(185)->text(), QStringLiteral("No Button"));
        QCOMPARE(page.button(208)->text(), QStringLiteral("set"));
        QCOMPARE(page.button(200)->text(), QStringLiteral("x"));
        lockeffects::applyToCameraButtons(&cams, false);
        lockeffects::applyToFavouriteCaptions(&page, false);
        for (int id = 1; id <= 100; ++id)
            QVERIFY(cams.button(id)->isEnabled());
        QCOMPARE(page.button(190)->text(), QStringLiteral("Hold 2 sec"));
        QCOMPARE(page.button(213)->text(), QStringLiteral("to set"));
    }
};

// QApplication rather than QCoreApplication, because these tests create widgets.
VOREL_TEST_MAIN_WITH_ROOT(QApplication, TestPinLock)
#include "tst_pinlock.moc"
