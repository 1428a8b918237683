// Writes a PNG of every page of the panel, the colour matrix page and the
// power-off overlay into <build>/screenshots/panel, for a person to look at.
#include "mainwindow.h"
#include "matrix.h"
#include "poweroff.h"
#include "uitestboard.h"

#include <QDir>
#include <QPixmap>
#include <QtTest>

class TestScreenshots : public QObject
{
    Q_OBJECT
private slots:
    // The board and the slot-1 seed must exist before MainWindow is constructed, so start-up finds
    // a configured slot.
    void everyPage()
    {
        UiTestBoard board;
        UiTestBoard::seedSerialSlot1();

        MainWindow window;
        window.show();
        // Falls back to the system temporary directory when VOREL_BUILD_DIR is unset.
        const QString out = qEnvironmentVariable("VOREL_BUILD_DIR", QDir::tempPath()) + "/screenshots/panel";
        QVERIFY(QDir().mkpath(out));
        // Indexed by page number, so this table needs at least pagemodel::kPageCount names.
        static const char *const names[] = {
            "system", "wb", "exp", "zf", "osd", "adv", "fav", "cam-model", "output-format", "frame-rate",
            "profile-menu", "profile-slots", "profile-copy", "awb-modes", "maintenance", "baud-rate",
            "link-type", "ip-search", "tilt-setup", "pan-setup", "cam-model-2", "fav-pick-1", "fav-pick-2",
            "fav-pick-3", "network"};
        for (int page = 0; page < pagemodel::kPageCount; ++page) {
            // Pages 1 to 6 are reached through their menu buttons; every other page is selected
            // and initialised directly.
            if (page >= 1 && page <= 6)
                window.menuButton(page)->click();
            else {
                window.pagechoose(page);
                window.pageinit(page);
            }
            // Page numbers are zero-padded to two digits, for example page 3 gives
            // page-03-exp.png.
            const QString file = QStringLiteral("%1/page-%2-%3.png").arg(out).arg(page, 2, 10, QLatin1Char('0')).arg(names[page]);
            QVERIFY2(window.grab().save(file), qPrintable(file));
        }
        window.matrixWindow()->show();
        QVERIFY(window.matrixWindow()->grab().save(out + "/matrix.png"));
        window.matrixWindow()->close();
        // The power-off window is grabbed without being shown.
        QVERIFY(window.powerOffWindow()->grab().save(out + "/poweroff.png"));
        qInfo("screenshots in %s", qPrintable(out));
    }
};

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
