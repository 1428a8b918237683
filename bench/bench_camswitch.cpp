// Camera switch with all 100 slots set up and saved: time from the click on a
// camera button until the window has drawn the chosen slot's page.
//   bench_camswitch [switches]
// Runs on a throw-away simulated board; odd slots are serial cameras, even
// slots IP cameras on loopback.

#include "benchstats.h"
#include "boardini.h"
#include "globals.h"
#include "mainwindow.h"
#include "settingsfiles.h"
#include "uiglobals.h"
#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The first paint after the click, once the window shows the chosen slot's
// page. The page commands that follow (camera spacing delays of the WB and
// Exp pages) run after that paint, inside the click; they are reported apart.
class PaintWatch : public QObject
{
public:
    MainWindow *w = nullptr;
    int slot = 0;
    QElapsedTimer *clock = nullptr;
    qint64 paintedNs = -1;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && paintedNs < 0 && clock && w->currentSlot == slot &&
            w->currentPage() == menuid1)
            paintedNs = clock->nsecsElapsed();
        return QObject::eventFilter(o, e);
    }
};

void seedSlots()
{
    QStringList labels;
    for (int i = 0; i < settings::kSlotTableSize; ++i)
        labels << (i == 0 ? QString() : QString::number(i));
    settings::saveLabels(labels);
    static const char *const kSerialModels[] = {"QX80*/9**", "QX81*/91*", "QX71*", "QX60-MK"};
    static const char *const kIpModels[] = {"QX610e", "Universal", "QX82*/92*", "QX620-18X"};
    for (int slot = 1; slot <= 100; ++slot) {
        settings::SlotSetup s;
        const bool ip = slot % 2 == 0;
        s.viscatype = ip ? QStringLiteral("ip") : QStringLiteral("485");
        s.cammodel = QString::fromLatin1(ip ? kIpModels[slot % 4] : kSerialModels[slot % 4]);
        s.resolution = QStringLiteral("1080p");
        s.framerate = QStringLiteral("59.94 fps");
        s.RCPidint = slot;
        s.camidint = ip ? 1 : 1 + slot % 7;
        s.ipstring = ip ? QStringLiteral("127.0.0.%1").arg(2 + slot) : QString();
        settings::saveSlotSetup(slot, s);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    qputenv("VOREL_BOARD_ROOT", root.path().toLocal8Bit());
    qputenv("HOME", (root.path() + "/oem").toLocal8Bit());
    qputenv("PATH", QByteArray(VOREL_BOARDSIM_BIN) + ":" + qgetenv("PATH"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char *sub : {"oem/.config/MyApp", "var/log", "tmp"})
        QDir(root.path()).mkpath(QString::fromLatin1(sub));
    QMap<QString, QString> board = boardWithoutLines(root.path());
    board.insert(QStringLiteral("udpPort"), QStringLiteral("0"));
    if (!writeBoardIni(root.path(), board))
        return 1;
    const int switches = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QApplication app(argc, argv);
    initGlobals();
    initUiGlobals();
#ifdef HAVE_VOREL_PANEL_PROTOCOL
    gPtzProtocol = new PTZProtocol(nullptr, true);
#endif
    seedSlots();
    auto *w = new MainWindow;
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return 1;

    // Visit every slot once so each one has its page state saved.
    for (int slot = 2; slot <= 100; ++slot)
        w->cameraButton(slot)->click();
    w->cameraButton(1)->click();
    QTest::qWait(50);

    PaintWatch watch;
    w->installEventFilter(&watch);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(&watch);

    std::vector<double> ms;
    std::vector<double> whole;
    ms.reserve(static_cast<size_t>(switches));
    unsigned seed = 12345;
    for (int i = 0; i < switches; ++i) {
        seed = seed * 1103515245u + 12345u;
        int slot = 1 + static_cast<int>((seed >> 8) % 100);
        if (slot == w->currentSlot)
            slot = slot % 100 + 1;
        w->campagechoose((slot - 1) / 10 + 1);
        QApplication::processEvents();
        QElapsedTimer t;
        watch.w = w;
        watch.slot = slot;
        watch.paintedNs = -1;
        watch.clock = &t;
        t.start();
        QTest::mouseClick(w->cameraButton(slot), Qt::LeftButton);
        whole.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        while (watch.paintedNs < 0)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(static_cast<double>(watch.paintedNs) / 1e6);
        watch.clock = nullptr;
    }
    auto report = [](const char *what, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("%s: median %.2f ms, p99 %.2f ms, max %.2f ms\n", what, benchstats::quantile(v, 0.5),
                    benchstats::quantile(v, 0.99), v.back());
    };
    std::printf("camera switch, 100 slots set up and saved, %zu switches (target: page drawn, median <= 50 ms)\n",
                ms.size());
    report("  click to page drawn", ms);
    report("  click to last page command sent (camera spacing delays included)", whole);
    delete w;
    return 0;
}
