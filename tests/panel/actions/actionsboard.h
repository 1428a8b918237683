#pragma once
// Simulated board for the window action tests: a fresh board root taken at
// the very start of main (before anything reads the board), the camera
// simulator on loopback (one VISCA-over-IP camera and the search responder),
// serial lines and the MCU on paths that do not exist, and the board command
// stand-ins first on PATH.

#include "../control/panelrig.h"  // CamSimProcess, freeUdpPort

#include "globals.h"
#include "ptzprotocol.h"
#include "settingsfiles.h"
#include "uiglobals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ActionsBoard
{
public:
    ActionsBoard()
    {
        qputenv("VOREL_BOARD_ROOT", dir.path().toLocal8Bit());
        qputenv("HOME", (dir.path() + "/oem").toLocal8Bit());
        const QByteArray stand = qgetenv("VOREL_SOURCE_DIR") + "/tools/boardsim/bin";
        qputenv("PATH", stand + ":" + qgetenv("PATH"));
        for (const char *sub : {"etc/vorel", "oem/.config/MyApp", "var/log", "tmp", "sys/class/backlight/backlight"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    }

    // After the application object exists and before the protocol object and window.
    bool start(QString *error)
    {
        if (!camsim.start(path("camsim.log"),
                          {QStringLiteral("--udp"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--search"),
                           QStringLiteral("127.0.0.1:0"), QStringLiteral("--no-lines")},
                          error))
            return false;
        QFile ini(path("etc/vorel/board.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        const QString none = path("dev/none");
        ini.write(QStringLiteral("[board]\nrs232=%1a\nrs422=%1b\nrs485=%1c\nmcu=%1d\nsearchAddress=127.0.0.1\n"
                                 "searchPort=%2\nudpPort=%3\n")
                      .arg(none)
                      .arg(camsim.searchPort())
                      .arg(freeUdpPort())
                      .toUtf8());
        ini.close();
        initGlobals();
        initUiGlobals();
        gPtzProtocol = new PTZProtocol(nullptr, true);
        return true;
    }

    // Camera records that an "ip" slot may send through reach the simulator's port.
    void pointRecordsAtCamsim()
    {
        for (CamDevice *d : gCamDeviceList)
            d->info.port = camsim.udpPort();
    }

    QString path(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }
    QString boardCommands() const
    {
        QFile f(path("var/log/board-commands.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Waits up to 3 s for a frame (VISCA-over-IP header removed) equal to `hex` from index `from` on.
    bool waitForFrame(int from, const QString &hex)
    {
        for (int waited = 0; waited < 3000; waited += 20) {
            if (camsim.payloads(from).contains(hex, Qt::CaseInsensitive))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // Labels and set-ups of slots, written before the window loads them.
    static void seedSlot(int slot, const settings::SlotSetup &setup)
    {
        QStringList labels = settings::loadLabels();
        while (labels.size() < settings::kSlotTableSize)
            labels << QString();
        labels[slot] = QString::number(setup.RCPidint);
        settings::saveLabels(labels);
        settings::saveSlotSetup(slot, setup);
    }

    QTemporaryDir dir;
    CamSimProcess camsim;
};

// A tap on a button the operator can see (a hidden one fails the test).
#define TAP(button)                                                                                                \
    do {                                                                                                           \
        QAbstractButton *b_ = (button);                                                                            \
        QVERIFY2(b_ && b_->isVisible(), #button " is not on screen");                                              \
        QTest::mouseClick(b_, Qt::LeftButton);                                                                     \
    } while (0)
// Radio buttons and check boxes take a tap on their indicator.
#define TICK(button)                                                                                               \
    do {                                                                                                           \
        QAbstractButton *b_ = (button);                                                                            \
        QVERIFY2(b_ && b_->isVisible(), #button " is not on screen");                                              \
        QTest::mouseClick(b_, Qt::LeftButton, {}, QPoint(8, b_->height() / 2));                                    \
    } while (0)
#define CLICK(id) TAP(w->pageButton(id))
#define MENU(id) TAP(w->menuButton(id))

#define ACTIONS_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char **argv)                                                                                \
    {                                                                                                              \
        ActionsBoard board;                                                                                        \
        QApplication app(argc, argv);                                                                              \
        QString error;                                                                                             \
        if (!board.start(&error)) {                                                                                \
            qCritical("board: %s", qPrintable(error));                                                           \
            return 1;                                                                                              \
        }                                                                                                          \
        TestClass t(&board);                                                                                       \
        return QTest::qExec(&t, argc, argv);                                                                       \
    }
