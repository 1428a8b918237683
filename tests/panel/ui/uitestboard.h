#pragma once
// A simulated board for widget tests: a temporary board root with serial
// devices that do not exist, stand-in board commands first on PATH, and the
// process-wide state reset. Create it before anything reads the board.

#include "../common/boardini.h"
#include "globals.h"
#include "settingsfiles.h"
#include "uiglobals.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

class UiTestBoard
{
public:
    UiTestBoard()
    {
        const QString root = dir.path();
        QDir().mkpath(root + "/oem/.config/MyApp");
        QDir().mkpath(root + "/var/log");
        writeBoardIni(root, boardWithoutLines(root));
        qputenv("VOREL_BOARD_ROOT", root.toLocal8Bit());
        qputenv("HOME", (root + "/oem").toLocal8Bit());
        // Board commands (ifconfig, killall, udhcpc ...) must only reach the stand-ins.
        const QByteArray stand = qgetenv("VOREL_SOURCE_DIR") + "/tools/boardsim/bin";
        qputenv("PATH", stand + ":" + qgetenv("PATH"));
        initGlobals();
        initUiGlobals();
    }
    QString root() const { return dir.path(); }
    QString configFile(const QString &app) const { return dir.path() + "/oem/.config/MyApp/" + app + ".conf"; }

    // Slot 1 labelled "1" and set up as a QX80 on RS-485, camera and RCP ID 1,
    // 1080p 59.94 fps, so that start-up lands on a usable page.
    static void seedSerialSlot1()
    {
        QStringList labels;
        for (int i = 0; i <= 100; ++i)
            labels << QString();
        labels[1] = QStringLiteral("1");
        settings::saveLabels(labels);
        settings::SlotSetup setup;
        setup.viscatype = QStringLiteral("485");
        setup.cammodel = QStringLiteral("QX80*/9**");
        setup.resolution = QStringLiteral("1080p");
        setup.framerate = QStringLiteral("59.94 fps");
        setup.RCPidint = 1;
        setup.camidint = 1;
        settings::saveSlotSetup(1, setup);
    }

    QTemporaryDir dir;
};
