// The window's button actions driven as an operator would: clicks and holds
// on the page buttons, checked against the window state, the settings files,
// the frames the simulated camera receives and the board commands run.
#include "actionsboard.h"

#include "camdevice.h"
#include "mainwindow.h"
#include "matrix.h"
#include "pagemodel.h"
#include "usbexport.h"
#include "windowglobals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace pagemodel;

class TestActions : public QObject
{
    Q_OBJECT
public:
    // The board is shared with main and is not owned here.
    explicit TestActions(ActionsBoard *b) : board(b) {}

private:
    ActionsBoard *board;
    // Created in initTestCase and deleted in cleanupTestCase, so every case below shares one
    // window and the state that earlier cases leave in it.
    MainWindow *w = nullptr;

    // Presses, waits `ms` and releases. The cases use 100 or 300 ms as a short press and 2300 ms
    // as a hold, which is past the "Hold 2 sec" the buttons show.
    void hold(QAbstractButton *b, int ms)
    {
        QTest::mousePress(b, Qt::LeftButton);
        QTest::qWait(ms);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    // Null when the page label is not a QLabel, which would make the checks that use it crash, not
    // fail.
    QLabel *linkMessage() const { return qobject_cast<QLabel *>(w->pageLabel(LabelLinkMessage)); }

private slots:
    // Qt Test runs these slots in declaration order. The slots are seeded before the window
    // exists, so the window reads them while it is being built.
    void initTestCase()
    {
        // Slot 1: the IP camera of the simulator.
        settings::SlotSetup ip;
        ip.viscatype = QStringLiteral("ip");
        ip.cammodel = QStringLiteral("Universal");
        ip.resolution = QStringLiteral("1080p");
        ip.framerate = QStringLiteral("50 fps");
        ip.RCPidint = 1;
        ip.camidint = 1;
        ip.ipstring = QStringLiteral("127.0.0.1");
        ActionsBoard::seedSlot(1, ip);
        // Slot 2: the same camera as a model with digital zoom.
        ip.cammodel = QStringLiteral("QX80*/9**");
        ip.RCPidint = 2;
        ActionsBoard::seedSlot(2, ip);
        w = new MainWindow;
        board->pointRecordsAtCamsim();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The start-up choice must have landed on slot 1, the "ip" slot, so the current protocol
        // is VISCA over IP.
        QCOMPARE(int(gCurrentProtocol), int(PROTOCOL_VISCA_IP));
    }
    void cleanupTestCase() { delete w; }

    // A new slot set up as a serial camera: link, address, model, format, frame rate, Apply.
    void setUpSerialSlot()
    {
        w->cameraButton(3)->click();
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        hold(w->pageButton(120), 100);  // short press: first free RS-485 address
        QCOMPARE(w->currentPage(), int(SystemPage));
        QCOMPARE(viscatype, QStringLiteral("485"));
        // Address 1 is expected because every flag starts as free and the free list begins at
        // address 1.
        QCOMPARE(camidint, 1);
        QCOMPARE(w->pageButton(5)->text(), QStringLiteral("1"));

        CLICK(0);
        QCOMPARE(w->currentPage(), int(CamModelPage));
        CLICK(73);
        QCOMPARE(cammodel, QStringLiteral("QX80*/9**"));
        QCOMPARE(w->currentPage(), int(SystemPage));
        QVERIFY(w->statusLabel()->text().contains(QStringLiteral("QX80*/9**")));
        QVERIFY(!w->pageButton(2)->isEnabled());  // format first

        CLICK(1);
        QCOMPARE(w->currentPage(), int(OutputFormatPage));
        CLICK(81);
        QCOMPARE(resolution, QStringLiteral("1080p"));
        // Choosing a format resets the frame rate to "no fps" and goes straight to the frame rate
        // page.
        QCOMPARE(framerate, QStringLiteral("no fps"));
        QCOMPARE(w->currentPage(), int(FrameRatePage));
        CLICK(92);
        QCOMPARE(framerate, QStringLiteral("59.94 fps"));
        QCOMPARE(w->currentPage(), int(SystemPage));

        CLICK(8);
        const settings::SlotSetup stored = settings::loadSlotSetup(3);
        QCOMPARE(stored.viscatype, QStringLiteral("485"));
        QCOMPARE(stored.cammodel, QStringLiteral("QX80*/9**"));
        QCOMPARE(stored.resolution, QStringLiteral("1080p"));
        QCOMPARE(stored.framerate, QStringLiteral("59.94 fps"));
        QCOMPARE(stored.camidint, 1);
        // Apply stores the slot number as the slot's id and shows it as the camera button's label.
        QCOMPARE(stored.RCPidint, 3);
        QCOMPARE(w->cameraButton(3)->text(), QStringLiteral("3"));
        QCOMPARE(settings::loadLabels().value(3), QStringLiteral("3"));
        // Apply marks the chosen address as taken in the stored RS-485 list.
        QCOMPARE(settings::loadRs485List()[1], 0);  // address 1 taken
        QCOMPARE(int(gCurrentProtocol), int(PROTOCOL_VISCA));
        QCOMPARE(w->currentPage(), int(WbPage));

        // The next new serial slot gets the next free address.
        w->cameraButton(4)->click();
        hold(w->pageButton(120), 100);
        // Slot 3's Apply took address 1, so slot 4 is offered address 2.
        QCOMPARE(camidint, 2);
    }

    void rs485AddressesFull()
    {
        // Only flag 0 is free, but the free list is built from addresses 1 to 7 alone, so no
        // address is available.
        rs485camidlist = {1, 0, 0, 0, 0, 0, 0, 0};
        w->cameraButton(5)->click();
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        hold(w->pageButton(120), 100);
        // The page stays on the link choice and shows the message; no link type is set.
        QCOMPARE(w->currentPage(), int(LinkTypePage));
        QVERIFY(linkMessage()->isVisible());
        QCOMPARE(linkMessage()->text(), QStringLiteral("VISCA over RS485 ID is full"));
        QVERIFY(viscatype.isEmpty());
        // Restores the flags with addresses 1 and 2 taken before the later cases run.
        rs485camidlist = {1, 0, 0, 1, 1, 1, 1, 1};
        w->cameraButton(1)->click();  // back to the IP camera for the next cases
        QCOMPARE(int(gCurrentProtocol), int(PROTOCOL_VISCA_IP));
    }

    // Mode toggles and the frames the camera receives for them.
    void modeToggleFrames_data()
    {
        QTest::addColumn<int>("menuPage");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QStringList>("frames");
        // The rows run in the order they are added, and each pair taps the same toggle twice, so
        // the "off" row depends on the "on" row before it.
        QTest::newRow("auto exposure on") << 2 << QList<int>{23} << QStringList{"8101043900ff", "8101043e02ff"};
        QTest::newRow("auto exposure off") << 2 << QList<int>{23} << QStringList{"8101043903ff"};
        QTest::newRow("auto focus on") << 3 << QList<int>{46} << QStringList{"8101043802ff"};
        QTest::newRow("auto focus off") << 3 << QList<int>{46} << QStringList{"8101043803ff"};
        QTest::newRow("wb ATW") << 1 << QList<int>{11, 104} << QStringList{"8101043504ff"};
        QTest::newRow("wb manual") << 1 << QList<int>{10} << QStringList{"8101043505ff"};
    }
    void modeToggleFrames()
    {
        QFETCH(int, menuPage);
        QFETCH(QList<int>, buttons);
        QFETCH(QStringList, frames);
        MENU(menuPage);
        // The frame count is taken before the clicks, so only frames caused by this row are
        // searched.
        const int from = board->camsim.count();
        for (int b : buttons)
            CLICK(b);
        for (const QString &f : frames)
            QVERIFY2(board->waitForFrame(from, f), qPrintable(board->camsim.payloads(from).join(' ')));
    }

    void wbAutoTapChangesNothingOnTheCamera()
    {
        MENU(1);
        QTest::qWait(600);  // the previous case's repeat frame
        const int from = board->camsim.count();
        CLICK(11);
        QCOMPARE(w->currentPage(), int(AwbModePage));
        // Gives the menu's frames 200 ms to arrive before the payloads are checked.
        QTest::qWait(200);
        // The menu re-sends the current (manual) mode; no automatic mode may go out.
        QVERIFY2(board->camsim.payloads(from).filter(QRegularExpression(QStringLiteral("^810104350[0-4]ff$"))).isEmpty(),
                 qPrintable(board->camsim.payloads(from).join(' ')));
        CLICK(108);
    }

    void autoExposureFromFavPageAndKnobRefusals()
    {
        MENU(2);
        // Turns auto exposure off whatever earlier cases left, so the knob assignment below is
        // allowed.
        if (w->flags.expautoflag)
            CLICK(23);
        QVERIFY(!w->flags.expautoflag);
        CLICK(28);  // Shutter on knob 1
        QCOMPARE(exp1clickedid, 1);
        MENU(6);
        QCOMPARE(w->currentPage(), int(FavPage));
        CLICK(23);  // Exp "Auto" on the Fav page: to Exp, auto on
        QCOMPARE(w->currentPage(), int(ExpPage));
        QVERIFY(w->flags.expautoflag);
        // Turning auto exposure on clears knob 1's Shutter assignment.
        QCOMPARE(exp1clickedid, -1);
        // Shutter refused on the Fav page while auto exposure is on.
        MENU(6);
        // Cleared first so that a refused tap shows up as an unchanged -1.
        fav1clickedid = -1;
        CLICK(193);
        QCOMPARE(fav1clickedid, -1);
        CLICK(195);  // AE offset is allowed with auto exposure
        // The expected value is the 1-based position of 195 in fav1ids.
        QCOMPARE(fav1clickedid, fav1ids.indexOf(195) + 1);
        // Auto exposure is turned off again for the later cases.
        MENU(2);
        CLICK(23);
        QVERIFY(!w->flags.expautoflag);
    }

    void digitalZoom()
    {
        // Slot 2 is the model with digital zoom, so its zoom/focus page shows button 145.
        w->cameraButton(2)->click();
        MENU(3);
        QVERIFY(w->pageButton(145)->isVisible());
        int from = board->camsim.count();
        CLICK(145);
        QVERIFY(w->flags.dzoomflag);
        // Turning digital zoom on also puts it on knob 2 as function 3.
        QCOMPARE(zf2clickedid, 3);
        QVERIFY(board->waitForFrame(from, QStringLiteral("8101040602ff")));
        zf2clickedid = 2;  // another function (Pan) on knob 2
        CLICK(145);  // still on: only selected again
        QVERIFY(w->flags.dzoomflag);
        QCOMPARE(zf2clickedid, 3);
        // Taken again so that the off frame is searched only among frames sent after this point.
        from = board->camsim.count();
        CLICK(145);
        QVERIFY(!w->flags.dzoomflag);
        // Turning it off clears knob 2's selection.
        QCOMPARE(zf2clickedid, -1);
        QVERIFY(board->waitForFrame(from, QStringLiteral("8101040603ff")));
        w->cameraButton(1)->click();
    }

    void favouritePickAndNone()
    {
        MENU(6);
        const int first = fav1ids.at(0);
        hold(w->pageButton(first), 2300);
        QCOMPARE(w->currentPage(), int(FavPickPage1));
        // The held favourite is recorded as the one the pick pages replace.
        QCOMPARE(w->favEditKey, first);
        CLICK(146);  // Saturation
        QCOMPARE(w->currentPage(), int(FavPage));
        // Picking Saturation (146) stores it in the first favourite slot under the favourite id
        // 191 and clears knob 1's selection.
        QCOMPARE(fav1ids.at(0), 191);
        QCOMPARE(fav1clickedid, -1);
        QVERIFY(w->pageButton(191)->isVisible());

        hold(w->pageButton(191), 2300);
        QCOMPARE(w->currentPage(), int(FavPickPage1));
        // Pages forward through the pick pages to the third one, where None is.
        CLICK(164);
        CLICK(166);
        QCOMPARE(w->currentPage(), int(FavPickPage3));
        CLICK(163);  // None
        // None stores 208, a placeholder button that reads "to set".
        QCOMPARE(fav1ids.at(0), 208);
        QCOMPARE(w->currentPage(), int(FavPage));
        QVERIFY(w->pageButton(208)->isVisible());
        QVERIFY(w->pageButton(185)->isVisible());
        QVERIFY(!w->pageButton(191)->isVisible());
        QVERIFY(w->pageButton(208)->text().contains(QStringLiteral("to set")));
        QVERIFY(w->pageButton(185)->text().contains(QStringLiteral("Hold 2 sec")));
    }

    // The pick pages grey what the camera lacks and what the other knob already has.
    void pickPagesOfferWhatTheCameraHas_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("greyed");
        QTest::addColumn<QList<int>>("offered");
        // 149 Gain is a favourite of knob 2; 151 Gamma is the favourite being replaced.
        QTest::newRow("ip Universal") << 1 << QList<int>{152, 160, 149} << QList<int>{146, 151, 156, 157};
        QTest::newRow("ip QX80") << 2 << QList<int>{152, 156, 157} << QList<int>{146, 160};
    }
    void pickPagesOfferWhatTheCameraHas()
    {
        QFETCH(int, slot);
        QFETCH(QList<int>, greyed);
        QFETCH(QList<int>, offered);
        w->cameraButton(slot)->click();
        MENU(6);
        QVERIFY(fav2ids.contains(194));
        const int key = fav1ids.at(1);
        // Relies on the second favourite still being Gamma (196) after the earlier cases.
        QCOMPARE(key, 196);
        hold(w->pageButton(key), 2300);
        QCOMPARE(w->currentPage(), int(FavPickPage1));
        for (int pick : greyed)
            QVERIFY2(!w->pageButton(pick)->isEnabled(), qPrintable(QString::number(pick)));
        for (int pick : offered)
            QVERIFY2(w->pageButton(pick)->isEnabled(), qPrintable(QString::number(pick)));
        // Leaving through the menu without a pick keeps the favourite unchanged.
        MENU(6);
        QCOMPARE(fav1ids.at(1), 196);
    }

    void matrixShortPressAndHold()
    {
        w->cameraButton(3)->click();  // the serial camera: IP models have no user matrix
        MENU(1);
        // A short press opens the matrix window, sets matrixflag and changes the button text to a
        // hold hint.
        hold(w->pageButton(18), 100);
        QVERIFY(w->matrixWindow()->isVisible());
        QVERIFY(matrixflag);
        QVERIFY(w->pageButton(18)->text().contains(QStringLiteral("Hold")));
        w->matrixWindow()->hide();
        const int from = board->camsim.count();
        // A hold restores the plain "Matrix" text.
        hold(w->pageButton(18), 2300);
        QCOMPARE(w->pageButton(18)->text(), QStringLiteral("Matrix"));
        Q_UNUSED(from);
        w->cameraButton(1)->click();
    }

    void usbExport_data()
    {
        QTest::addColumn<QString>("drive");  // "none", "empty", "stick"
        QTest::addColumn<bool>("boxShown");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no drive folder") << "none" << false << QString();
        QTest::newRow("empty drive folder")
            << "empty" << true << "USB flash drive not recognized, \n please insert the USB flash drive";
        QTest::newRow("drive inserted") << "stick" << true << "Save success! \n file name is RCPConfigs.pk";
    }
    void usbExport()
    {
        QFETCH(QString, drive);
        QFETCH(bool, boxShown);
        QFETCH(QString, notice);
        const QString mount = board->path("mnt/udisk");
        // Each row starts with no mount folder at all.
        QDir(mount).removeRecursively();
        // "empty" leaves the folder with no files, which the expected notice treats as no drive;
        // "stick" adds one file.
        if (drive != QLatin1String("none"))
            QDir().mkpath(mount);
        if (drive == QLatin1String("stick")) {
            QFile f(mount + "/photo.jpg");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        auto *box = w->findChild<UsbNoticeBox *>();
        QVERIFY(box);
        // Hidden first so that the visibility check reflects this row alone.
        box->hide();
        MENU(5);
        CLICK(56);
        QCOMPARE(w->currentPage(), int(MaintenancePage));
        CLICK(215);
        QCOMPARE(box->isVisible(), boxShown);
        if (boxShown)
            QCOMPARE(box->label()->text(), notice);
        const QString pk = mount + "/RCPConfigs.pk";
        // The archive is written only when the drive folder holds a file.
        QCOMPARE(QFile::exists(pk), drive == QLatin1String("stick"));
        if (drive == QLatin1String("stick")) {
            QFile f(pk);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray head = f.read(512);
            // Offset 257 of a POSIX tar header holds the "ustar" magic.
            QCOMPARE(head.mid(257, 5), QByteArray("ustar"));  // a tar of the settings folder
            QVERIFY(board->boardCommands().contains(QStringLiteral("umount")));
        }
        box->hide();
    }

    void factoryResetShortPressDoesNothing()
    {
        MENU(5);
        CLICK(56);
        const QString labels = board->path("oem/.config/MyApp/rcplabelgroup.conf");
        QVERIFY(QFile::exists(labels));
        // 300 ms is short of the hold, so the labels file and camera 1's label must survive.
        hold(w->pageButton(110), 300);
        QVERIFY(QFile::exists(labels));
        QVERIFY(!w->cameraButton(1)->text().isEmpty());
    }

    // Last: it wipes the set-up of every slot.
    void factoryResetKeepsProfiles()
    {
        // The profile file sits in a folder beside the settings folder; the checks after the reset
        // require it to survive.
        const QString profileDir = board->path("oem/.config/MyApp(not clear)");
        QDir().mkpath(profileDir);
        QFile profile(profileDir + "/saveandloadfile.conf");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("[profile1]\nfilename=studio\n");
        profile.close();
        // The web data folder with its log and user file must be gone after the reset.
        const QString webData = board->path("oem/vorelv3-web.DATA");
        QDir().mkpath(webData + "/log");
        QFile user(webData + "/user.txt");
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write("u");
        user.close();
        // Pending settings writes are flushed so that the check below sees files on disk.
        settings::flushPendingWrites();
        QVERIFY(!QDir(board->path("oem/.config/MyApp")).entryList(QDir::Files).isEmpty());

        MENU(5);
        CLICK(56);
        hold(w->pageButton(110), 2300);
        // Flushed again so that the checks read the state left by the reset.
        settings::flushPendingWrites();

        QVERIFY(QFile::exists(profileDir + "/saveandloadfile.conf"));
        QVERIFY(!QDir(webData).exists());
        const QString cmds = board->boardCommands();
        QVERIFY2(cmds.contains(QStringLiteral("killall vorelv3-web")), qPrintable(cmds));
        // All 100 camera buttons lose their labels.
        for (int id = 1; id <= 100; ++id)
            QVERIFY(w->cameraButton(id)->text().isEmpty());
        QCOMPARE(w->currentSlot, 1);
        // Slot 1 becomes current again, and because it has no set-up it opens the link choice
        // page.
        QCOMPARE(w->currentPage(), int(LinkTypePage));  // slot 1 is no longer set up
        // Address 3 must read free after the reset.
        QCOMPARE(rs485camidlist[3], 1);
        QVERIFY(settings::loadSlotSetup(3).viscatype.isEmpty());
        QCOMPARE(gCurrentCam->info.camAddr, uint8_t(1));
    }
};

// The board object is built before QApplication, so the environment and board root are set before
// anything reads them.
ACTIONS_TEST_MAIN(TestActions)
#include "tst_actions.moc"
