#pragma once
// A simulated board for widget tests: a temporary board root with serial
// devices that do not exist, stand-in board commands first on PATH, and the
// process-wide state reset. Create it before anything reads the board.

#include "globals.h"
#include "uiglobals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class UiTestBoard
{
public:
    UiTestBoard()
    {
        const QString root = dir.path();
        QDir().mkpath(root + "/etc/vorel");
        QDir().mkpath(root + "/oem/.config/MyApp");
        QDir().mkpath(root + "/var/log");
        QFile ini(root + "/etc/vorel/board.ini");
        if (ini.open(QIODevice::WriteOnly)) {
            const QByteArray dev = (root + "/dev/none").toLocal8Bit();
            ini.write("[board]\nrs232=" + dev + "0\nrs422=" + dev + "1\nrs485=" + dev + "2\nmcu=" + dev +
                      "3\nsearchAddress=127.0.0.1\n");
            ini.close();  // board.ini is read right below
        }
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

    QTemporaryDir dir;
};
