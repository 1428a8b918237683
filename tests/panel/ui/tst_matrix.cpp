/*
 * Qt Test case that drives the colour matrix page against a fresh simulated board, with a
 * CamDevice installed as the current camera. init builds the board before the camera, so the page
 * reads the temporary board root. It also sets camidint to 3, which is why the tests look up
 * matrixGroup(3, n) and loadUserMatrixId(3). The tests cover five behaviours: default groups
 * written on first construction, page cycling wrapping to Off, a remembered page loading without
 * writes, a two-second hold to reset, and quit handing back the red/blue gains while storing the
 * page.
 */
#include "camdevice.h"
#include "matrix.h"
#include "settingsfiles.h"
#include "uitestboard.h"
#include "windowglobals.h"

#include <QFileInfo>
#include <QSettings>
#include <QtTest>

class TestMatrix : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so each test gets an empty board root and a new camera.
    void init()
    {
        board = new UiTestBoard;
        cam = new CamDevice(1);
        gCurrentCam = cam;
        camidint = 3;
    }
    void cleanup()
    {
        // The global pointer is cleared before the camera is deleted, so nothing reached through
        // gCurrentCam can see a deleted object.
        gCurrentCam = nullptr;
        delete cam;
        // The board goes last; its temporary directory takes the whole board root with it.
        delete board;
    }

    void firstStartWritesDefaultGroups()
    {
        const QString file = board->configFile(QStringLiteral("user matrix page change"));
        // The file must be absent here because constructing the page is what creates it.
        QVERIFY(!QFileInfo::exists(file));
        matrix page;
        QVERIFY(QFileInfo::exists(file));
        QSettings s(file, QSettings::IniFormat);
        QStringList groups = s.childGroups();
        QCOMPARE(groups.size(), 7 * 6);
        for (int a = 1; a <= 7; ++a) {
            for (int p = 1; p <= 6; ++p) {
                const QString g = QStringLiteral("camid%1 user matrix page%2").arg(a).arg(p);
                QVERIFY2(groups.contains(g), qPrintable(g));
                s.beginGroup(g);
                QCOMPARE(s.value("rgaindata").toInt(), 0);
                QCOMPARE(s.value("ylhuedata").toFloat(), 0.f);
                QCOMPARE(s.value("modeid").toInt(), 0);
                QCOMPARE(s.value("colornum").toInt(), -1);
                QCOMPARE(s.value("dataenable7").toBool(), true);
                QVERIFY(s.value("datastylesheet1").toString().contains("color :rgb(0,255,0)"));
                QVERIFY(s.value("datastylesheet13").toString().contains("background-color:red"));
                QVERIFY(s.value("datastylesheet14").toString().contains("background-color:blue"));
                QVERIFY(s.value("color4").toString().startsWith("border:none"));
                // The test requires gain2 and r1 to be stored with the same text.
                QCOMPARE(s.value("gain2").toString(), s.value("r1").toString());
                s.endGroup();
            }
        }
        QVERIFY(!groups.contains(QStringLiteral("camid1 user matrix page0")));
    }

    void cyclingPastSixTurnsTheUserMatrixOff()
    {
        matrix page;
        page.matrixfirstclickjudget(false, 6);  // remembered page 6
        // Page 6 is the last one, so the next usermatrix click must wrap to 0 rather than go to a
        // page 7.
        QCOMPARE(page.pageIndex(), 6);
        QVERIFY(page.form().gainToggle[0]->isEnabled());
        page.form().usermatrix->click();
        QCOMPARE(page.pageIndex(), 0);
        QCOMPARE(page.form().usermatrixdata->text(), QStringLiteral("Off"));
        // Turning off also clears the camera state: page 0, and matrixColour -1 meaning no axis
        // selected, while every gain and hue toggle is disabled.
        QCOMPARE(int(cam->info.state.userMatrixPage), 0);
        QCOMPARE(cam->info.state.matrixColour, -1);
        for (int i = 0; i < 6; ++i) {
            QVERIFY(!page.form().gainToggle[i]->isEnabled());
            QVERIFY(!page.form().hueToggle[i]->isEnabled());
        }
    }

    void reopeningShowsTheRememberedPageWithoutSaving()
    {
        {
            auto s = settings::open("MyApp", "user matrix page change");
            s->setValue(settings::matrixGroup(3, 3) + "/cygaindata", 12);
            s->setValue(settings::matrixGroup(3, 3) + "/ghuedata", 2.5);
        }
        matrix page;
        const QString file = board->configFile(QStringLiteral("user matrix page change"));
        // The timestamp and the page-2 value are taken after construction, so only writes made by
        // the page switch itself would show up.
        const QDateTime before = QFileInfo(file).lastModified();
        QSettings snapshot(file, QSettings::IniFormat);
        const int page2Gain = snapshot.value(settings::matrixGroup(3, 2) + "/cygaindata").toInt();
        page.matrixfirstclickjudget(false, 3);
        QCOMPARE(page.pageIndex(), 3);
        // Index 3 of gainData shows cygaindata and index 4 of hueData shows ghuedata; both values
        // also reach the camera state.
        QCOMPARE(page.form().gainData[3]->text(), QStringLiteral("12"));
        QCOMPARE(page.form().hueData[4]->text(), QStringLiteral("2.5"));
        QCOMPARE(cam->info.state.matrixGainCY, 12);
        QCOMPARE(cam->info.state.matrixHueG, 2.5f);
        QSettings after(file, QSettings::IniFormat);
        QCOMPARE(after.value(settings::matrixGroup(3, 2) + "/cygaindata").toInt(), page2Gain);
        // An unchanged modification time shows that switching to a remembered page wrote nothing.
        QCOMPARE(QFileInfo(file).lastModified(), before);
    }

    void holdToResetNeedsTwoSeconds()
    {
        matrix page;
        page.matrixfirstclickjudget(false, 2);
        page.form().gainToggle[0]->click();  // R axis
        // Clicking the first gain toggle selects colour 2.
        QCOMPARE(cam->info.state.matrixColour, 2);
        cam->info.state.matrixGainR = 9;
        // Pushes the camera's gain value of 9 into the display so the reset below has something to
        // undo.
        page.slot_revdatamatrix(0, true);
        QCOMPARE(page.form().gainData[0]->text(), QStringLiteral("9"));

        page.form().settodefault->pressed();
        // A press of 1.9 s is under the two-second threshold. The extra 300 ms after release gives
        // a late reset time to show, and the gain must still be 9.
        QTest::qWait(1900);
        page.form().settodefault->released();
        QTest::qWait(300);
        QCOMPARE(cam->info.state.matrixGainR, 9);

        page.form().settodefault->pressed();
        // Held this time, the gain must reach 0 within 2.6 s of the press, while the button is
        // still down.
        QTRY_COMPARE_WITH_TIMEOUT(cam->info.state.matrixGainR, 0, 2600);
        page.form().settodefault->released();
        QCOMPARE(page.form().gainData[0]->text(), QStringLiteral("0"));
        auto s = settings::open("MyApp", "user matrix page change");
        // The reset value is also written to page 2 of camera 3 in the settings file.
        QCOMPARE(s->value(settings::matrixGroup(3, 2) + "/rgaindata").toInt(), 0);
    }

    void quitHandsBackGainsAndRemembersThePage()
    {
        matrix page;
        // Gains received before the page is touched must come back unchanged when quit is clicked.
        page.slot_recredbluegain(101, 99);
        page.matrixfirstclickjudget(false, 4);
        // The spy is attached after setup, so only the emission from quit is counted, and it must
        // be exactly one.
        QSignalSpy gains(&page, &matrix::signal_sendredbluegain);
        page.form().quit->click();
        QCOMPARE(gains.count(), 1);
        QCOMPARE(gains.at(0).at(0).toInt(), 101);
        QCOMPARE(gains.at(0).at(1).toInt(), 99);
        // Both the usermatrixid1 global and the stored ID for camera 3 must record the page open
        // at quit.
        QCOMPARE(usermatrixid1, 4);
        QCOMPARE(settings::loadUserMatrixId(3), 4);
    }

private:
    // Both pointers are created in init and deleted in cleanup around every test.
    UiTestBoard *board = nullptr;
    CamDevice *cam = nullptr;
};

// QTEST_MAIN creates the application object that widgets need; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestMatrix)
#include "tst_matrix.moc"
