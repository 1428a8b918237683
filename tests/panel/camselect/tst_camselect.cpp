// Camera choice: groups, empty and set-up slots, the page state each slot
// keeps across switches, the locked panel, set-up mode and the IP search
// against the camera simulator.
#include "../actions/actionsboard.h"

#include "camdevice.h"
#include "mainwindow.h"
#include "pagemodel.h"
#include "stylesheets.h"
#include "windowglobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace pagemodel;

namespace {
// The ip argument defaults to empty, which the serial ("485") slots use. Resolution and frame rate
// are the same for every slot this builds.
settings::SlotSetup slotSetup(const char *link, const char *model, int rcp, int cam, const char *ip = "")
{
    settings::SlotSetup s;
    s.viscatype = QString::fromLatin1(link);
    s.cammodel = QString::fromLatin1(model);
    s.resolution = QStringLiteral("1080p");
    s.framerate = QStringLiteral("50 fps");
    s.RCPidint = rcp;
    s.camidint = cam;
    s.ipstring = QString::fromLatin1(ip);
    return s;
}
// Selection is read from the style sheet's orange colour. The colour is accepted both with and
// without spaces after the commas.
bool drawnSelected(QAbstractButton *b)
{
    return b->styleSheet().contains(QLatin1String("rgb(255,140,0)")) ||
           b->styleSheet().contains(QLatin1String("rgb(255, 140, 0)"));
}
}  // namespace

// All test functions drive the same window in declaration order, so each depends on the slot, page
// and flags left by the one before it. For that reason most of them end by choosing slot 1 again.
class TestCamSelect : public QObject
{
    Q_OBJECT
public:
    explicit TestCamSelect(ActionsBoard *b) : board(b) {}

private:
    ActionsBoard *board;
    MainWindow *w = nullptr;

    // Uses a real mouse click, whereas other steps call click() on the button directly.
    void choose(int slot) { QTest::mouseClick(w->cameraButton(slot), Qt::LeftButton); }
    // Returns null when no push button has that object name.
    QPushButton *arrow(const char *name) const { return w->findChild<QPushButton *>(QLatin1String(name)); }

private slots:
    // Slots 1, 2, 11 and 26 are seeded before the window is built, so it starts with them present.
    // Slot 2 is an IP camera with RCP id -1; slot 26 is serial with RCP id -26.
    void initTestCase()
    {
        ActionsBoard::seedSlot(1, slotSetup("485", "QX80*/9**", 1, 1));
        ActionsBoard::seedSlot(2, slotSetup("ip", "Universal", -1, 1, "127.0.0.1"));
        ActionsBoard::seedSlot(11, slotSetup("485", "QX81*/91*", 11, 2));
        ActionsBoard::seedSlot(26, slotSetup("485", "QX80*/9**", -26, 3));
        w = new MainWindow;
        board->pointRecordsAtCamsim();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanupTestCase() { delete w; }

    // At start slot 1 is chosen and drawn as a chosen serial camera, yet nothing about it is
    // stored.
    void startupChoiceSavesNothing()
    {
        QCOMPARE(w->currentSlot, 1);
        QCOMPARE(w->statusLabel()->styleSheet(), QString::fromUtf8(style::kStatusGreen));
        QCOMPARE(w->cameraButton(1)->styleSheet(), QString::fromUtf8(style::kCamChosenSerial));
        // Flushing first means a missing camera page is a real absence and not a write still
        // waiting to land.
        settings::flushPendingWrites();
        QVERIFY(!settings::hasCameraPage(1));
        QVERIFY(!w->slotSavedFlags.contains(QStringLiteral("1")));
    }

    // Groups hold ten slots each and wrap at both ends: going down from group 1 lands on group 10
    // (slot 91 shown, slot 1 hidden), and going up from 10 returns to 1.
    void groupArrowsWrap()
    {
        QTest::mouseClick(arrow("campagedec"), Qt::LeftButton);
        QCOMPARE(w->camPage, 10);
        QVERIFY(w->cameraButton(91)->isVisible());
        QVERIFY(!w->cameraButton(1)->isVisible());
        QTest::mouseClick(arrow("campageinc"), Qt::LeftButton);
        QCOMPARE(w->camPage, 1);
        QVERIFY(w->cameraButton(1)->isVisible());
        QVERIFY(!w->cameraButton(100)->isVisible());
        QCOMPARE(w->currentSlot, 1);  // paging never changes the camera
    }

    // Group numbers follow the slot: slot 15 falls in group 2 and slot 100 in group 10.
    void emptySlot_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("group");
        QTest::newRow("15") << 15 << "2";
        QTest::newRow("100") << 100 << "10";
    }
    // Opening an unseeded slot starts its set-up on the link type page. Both id buttons and both
    // id values take the slot number, navigation and group arrows are disabled, and the status
    // turns orange until slot 1 is chosen again.
    void emptySlot()
    {
        QFETCH(int, slot);
        QFETCH(QString, group);
        w->cameraButton(slot)->click();
        QCOMPARE(camgroup, group);
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        QCOMPARE(w->pageButton(4)->text(), QString::number(slot));
        QCOMPARE(w->pageButton(5)->text(), QString::number(slot));
        QCOMPARE(RCPidint, slot);
        QCOMPARE(camidint, slot);
        QVERIFY(!w->pageButton(0)->isEnabled());
        QVERIFY(!arrow("campageinc")->isEnabled());
        QVERIFY(!arrow("campagedec")->isEnabled());
        QCOMPARE(w->statusLabel()->styleSheet(), QString::fromUtf8(style::kStatusOrange));
        w->cameraButton(1)->click();
        QVERIFY(arrow("campageinc")->isEnabled());
        QVERIFY(!w->slotSavedFlags.value(slot).startsWith('1'));  // an empty slot is never saved
    }

    // The IP slot switches the protocol to VISCA IP and shows its address in the status line. Slot
    // 26 sits in group 3, is shown with RCP letter Z and uses serial VISCA.
    void ipSlotAndLetterLabels()
    {
        choose(2);
        QCOMPARE(w->cameraButton(2)->styleSheet(), QString::fromUtf8(style::kCamChosenIp));
        QCOMPARE(w->cameraButton(1)->styleSheet(), QString::fromUtf8(style::kCamNormal));
        QCOMPARE(int(gCurrentProtocol), int(PROTOCOL_VISCA_IP));
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Group 1·RCPA: ip:127.0.0.1·1080p 50 fps·ID1"));
        w->cameraButton(26)->click();
        QCOMPARE(camgroup, QStringLiteral("3"));
        QCOMPARE(RCPid, QStringLiteral("Z"));
        QVERIFY(w->statusLabel()->text().contains(QStringLiteral("RCP Z: 485")));
        QCOMPARE(int(gCurrentProtocol), int(PROTOCOL_VISCA));
        w->cameraButton(1)->click();
    }

    // Each slot gets back its own modes, knob selections, button looks and camera values.
    void switchingRestoresEachSlot()
    {
        choose(1);
        QTest::mouseClick(w->menuButton(AdvPage), Qt::LeftButton);
        QTest::mouseClick(w->pageButton(52), Qt::LeftButton);  // V Flip on
        QVERIFY(w->flags.vflipflag);
        QTest::mouseClick(w->menuButton(WbPage), Qt::LeftButton);
        QTest::mouseClick(w->pageButton(14), Qt::LeftButton);  // Saturation on knob 1
        QCOMPARE(wb1clickedid, 1);
        // The camera values are set directly, then dataexchange and settextinit redraw the page,
        // so satText records the text that slot 1 must get back.
        gCurrentCam->info.state.hue = 3;
        gCurrentCam->info.state.saturation = 5;
        gCurrentCam->info.state.rGain = 90;
        w->dataexchange();
        w->settextinit();
        const QString satText = w->pageButton(12)->text();

        choose(11);
        // Slot 11 starts clean: no flip and no knob-1 choice on the white balance page.
        QVERIFY(!w->flags.vflipflag);
        QCOMPARE(wb1clickedid, -1);
        QVERIFY(!drawnSelected(w->pageButton(52)));
        QTest::mouseClick(w->menuButton(AdvPage), Qt::LeftButton);
        QTest::mouseClick(w->pageButton(53), Qt::LeftButton);  // H Flip on
        QVERIFY(w->flags.hflipflag);
        // Only slot 11's device changes here; slot 1's hue must stay 3.
        gCurrentCam->info.state.hue = 9;
        w->dataexchange();  // as a knob step's redraw does

        // Returning restores the page, the flags, the knob choice, the button looks and the device
        // values of slot 1.
        choose(1);
        QCOMPARE(w->currentPage(), int(WbPage));  // the page it was left on
        QVERIFY(w->flags.vflipflag);
        QVERIFY(!w->flags.hflipflag);
        QCOMPARE(wb1clickedid, 1);
        QVERIFY(drawnSelected(w->pageButton(14)));
        QVERIFY(drawnSelected(w->pageButton(52)));
        QVERIFY(!drawnSelected(w->pageButton(53)));
        QCOMPARE(w->pageButton(12)->text(), satText);
        QCOMPARE(int(gCurrentCam->info.state.hue), 3);
        QCOMPARE(int(gCurrentCam->info.state.saturation), 5);
        QCOMPARE(int(gCurrentCam->info.state.rGain), 90);

        choose(11);
        QCOMPARE(w->currentPage(), int(AdvPage));
        QVERIFY(w->flags.hflipflag);
        QVERIFY(!w->flags.vflipflag);
        QVERIFY(drawnSelected(w->pageButton(53)));
        QCOMPARE(int(gCurrentCam->info.state.hue), 9);
        // Unlike the start-up choice, switching away from a slot stores its page and marks both
        // slots as saved.
        settings::flushPendingWrites();
        QVERIFY(settings::hasCameraPage(1));
        QCOMPARE(settings::loadSavedFlags().value(1), QStringLiteral("1"));
        QCOMPARE(settings::loadSavedFlags().value(11), QStringLiteral("1"));
        choose(1);
    }

    // With the panel locked, choosing a slot opens the Fav page and the empty slot 5 cannot be
    // chosen; unlocking makes it available again.
    void lockedPanelOpensFav()
    {
        w->panelLocked = true;
        choose(11);
        QCOMPARE(w->currentPage(), int(FavPage));
        QVERIFY(!w->cameraButton(5)->isEnabled());
        QVERIFY(w->cameraButton(1)->isEnabled());
        w->panelLocked = false;
        choose(1);
        QVERIFY(w->cameraButton(5)->isEnabled());
    }

    void setupModeIgnoresItsOwnSlotAndCancelRestores()
    {
        // Holding a slot pressed for over two seconds enters set-up mode for it.
        QTest::mousePress(w->cameraButton(1), Qt::LeftButton);
        QTest::qWait(2300);
        QTest::mouseRelease(w->cameraButton(1), Qt::LeftButton);
        QVERIFY(w->setupMode);
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        QCOMPARE(w->statusLabel()->styleSheet(), QString::fromUtf8(style::kStatusOrange));
        QCOMPARE(rs485camidlist[1], 1);  // its own address is free while it is set up
        // Clicking the slot that is being set up leaves the set-up on the link type page.
        w->cameraButton(1)->click();
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        cammodel = QStringLiteral("QX71*");  // a choice made during the set-up, then cancelled
        // Cancel reloads the stored set-up, so the model chosen during the set-up is discarded and
        // slot 1's serial address is marked as taken again.
        QTest::mouseClick(w->pageButton(122), Qt::LeftButton);  // Cancel
        QCOMPARE(settings::loadSlotSetup(1).cammodel, QStringLiteral("QX80*/9**"));
        QCOMPARE(cammodel, QStringLiteral("QX80*/9**"));
        QVERIFY(!w->setupMode);
        QCOMPARE(rs485camidlist[1], 0);
        QCOMPARE(w->statusLabel()->styleSheet(), QString::fromUtf8(style::kStatusGreen));
        QVERIFY(w->cameraButton(2)->isEnabled());
        QCOMPARE(viscatype, QStringLiteral("485"));
    }

    void ipSearchFillsTheResultPage()
    {
        // Slot 7 is empty, so clicking it opens the link type page.
        w->cameraButton(7)->click();
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        QTest::mouseClick(w->pageButton(121), Qt::LeftButton);
        // The search button stays disabled while the search runs and is enabled again once results
        // arrive.
        QVERIFY(!w->pageButton(121)->isEnabled());
        auto *label = qobject_cast<QLabel *>(w->pageLabel(LabelLinkMessage));
        QCOMPARE(label->text(), QStringLiteral("Searching VISCA IP ......"));
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), int(IpSearchPage), 5000);
        auto *list = w->findChild<QComboBox *>(QStringLiteral("ipSearchList"));
        QVERIFY(list);
        // The one result is the address camsim answers on.
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->itemText(0), QStringLiteral("127.0.0.1"));
        QVERIFY(w->pageButton(121)->isEnabled());
        QTest::mouseClick(w->pageButton(124), Qt::LeftButton);  // Choose
        QCOMPARE(w->currentPage(), int(SystemPage));
        QCOMPARE(viscatype, QStringLiteral("ip"));
        // Choosing the result makes entry 2 of gCamDeviceList the current device, with the chosen
        // address.
        QCOMPARE(gCurrentCam, gCamDeviceList.value(2));
        QCOMPARE(gCurrentCam->ipString, QStringLiteral("127.0.0.1"));
        QVERIFY(w->pageButton(0)->isEnabled());
    }
};

ACTIONS_TEST_MAIN(TestCamSelect)
#include "tst_camselect.moc"
