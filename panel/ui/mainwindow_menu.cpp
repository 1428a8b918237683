// The menu column (WB .. Fav) and the status line.
#include "mainwindow.h"

#include "camdevice.h"
#include "globals.h"
#include "mainwindowform.h"
#include "stylesheets.h"
#include "uiglobals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using namespace pagemodel;

// Menu buttons get ids 1 to 6 in column order. onMenuClicked passes that id straight to pagechoose
// and pageinit and compares it with FavPage, so the order must match the page numbering.
void MainWindow::menuchoose()
{
    const QList<QPushButton *> buttons{ui->wb, ui->exp, ui->zf, ui->osd, ui->adv, ui->fav};
    for (int i = 0; i < buttons.size(); ++i)
        menuGroup->addButton(buttons.at(i), i + 1);
    connect(menuGroup, &QButtonGroup::idClicked, this, &MainWindow::onMenuClicked);
    connect(ui->campageinc, &QPushButton::clicked, this, &MainWindow::on_campageinc_clicked);
    connect(ui->campagedec, &QPushButton::clicked, this, &MainWindow::on_campagedec_clicked);
    connect(ui->network, &QPushButton::clicked, this, &MainWindow::on_network_clicked);
}

void MainWindow::onMenuClicked(int id)
{
    // Clears pedflag and resets knob defaults and the RED/BLUE labels before the new page is
    // drawn.
    pedflag = false;
    updateKnobDefaults();
    setText(21, QStringLiteral("RED"));
    setText(22, QStringLiteral("BLUE"));

    // All menu buttons return to the normal look first, so only the chosen one keeps the chosen
    // style.
    for (QAbstractButton *b : menuGroup->buttons())
        b->setStyleSheet(QString::fromUtf8(style::kMenuNormal));
    menuGroup->button(id)->setStyleSheet(QString::fromUtf8(style::kMenuChosen));

    menuid1 = id;
    flags.osdonflag = false;
    // Any menu press turns the OSD menu state off. With panel control built in and a controller
    // present, the camera is also told to call its menu.
    gSystemConfig.osdMenuOn = 0;
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        gController->cam_call_menu();
#endif
    pagechoose(id);
    pageinit(id);

    // The locked favourites layout is applied after pageinit, because layoutPage places and shows
    // every stack and would undo it.
    if (id == FavPage)
        applyLockedFavLayout(panelLocked);
    // Runs after the page is drawn and repairs the knob slots of both knobs through
    // knobSelectionHousekeeping.
    knobSelectionHousekeeping();
}

// Locked: positions 0 and 1 are hidden, the four knob positions are placed on their favourites
// rectangles, and the menu column and network button are hidden. The unlock button is shown and
// help moves up to y 490. Unlocking restores the menu column, positions 0 and 1 and help at y 690,
// but leaves the network button hidden.
void MainWindow::applyLockedFavLayout(bool locked)
{
    const QList<QPushButton *> menu{ui->wb, ui->exp, ui->zf, ui->osd, ui->adv, ui->fav};
    if (locked) {
        slotStacks[0]->hide();
        slotStacks[1]->hide();
        for (int i = 0; i < 4; ++i) {
            slotStacks[kKnobPositions[i]]->setGeometry(positionRect(FavPage, kKnobPositions[i]));
            slotStacks[kKnobPositions[i]]->show();
        }
        for (QPushButton *b : menu)
            b->hide();
        ui->network->hide();
        if (lockUnlockButton)
            lockUnlockButton->show();
        ui->help->setGeometry(410, 490, 91, 51);
        return;
    }
    slotStacks[0]->show();
    slotStacks[1]->show();
    for (QPushButton *b : menu)
        b->show();
    ui->help->setGeometry(410, 690, 91, 51);
    if (lockUnlockButton)
        lockUnlockButton->hide();
}

// For each knob, when WB's slot and the exposure, zoom or favourite slots disagree on being zero,
// the adv slot becomes -1 and every zero slot becomes -1. Example: w 0, e 2, z 0, f 0 gives adv
// -1, w -1, z -1, f -1, and e stays 2.
void MainWindow::knobSelectionHousekeeping()
{
    auto rule = [](int &w, int &e, int &z, int &f, int &adv) {
        const bool wZero = w == 0;
        const bool anyNonZero = e != 0 || z != 0 || f != 0;
        const bool anyZero = e == 0 || z == 0 || f == 0;
        if ((wZero && anyNonZero) || (!wZero && anyZero)) {
            adv = -1;
            for (int *g : {&w, &e, &z, &f}) {
                if (*g == 0)
                    *g = -1;
            }
        }
    };
    rule(wb1clickedid, exp1clickedid, zf1clickedid, fav1clickedid, adv1clickedid);
    rule(wb2clickedid, exp2clickedid, zf2clickedid, fav2clickedid, adv2clickedid);
}

void MainWindow::writeStatusLine()
{
    // On an IP link the line uses tight separators and the current camera's IP address instead of
    // the model. The address is empty when there is no current camera.
    if (viscatype == QLatin1String("ip")) {
        const QString ip = gCurrentCam ? gCurrentCam->ipString : QString();
        ui->label->setText(QStringLiteral("Group ") + camgroup + QStringLiteral("·") + QStringLiteral("RCP") +
                           RCPid + QStringLiteral(": ") + viscatype + QStringLiteral(":") + ip +
                           QStringLiteral("·") + resolution + QStringLiteral(" ") + framerate +
                           QStringLiteral("·ID") + camid);
        return;
    }
    writeStatusLineSpaced();
}

// The spaced form shows the camera model where the IP form shows the address.
void MainWindow::writeStatusLineSpaced()
{
    ui->label->setText(QStringLiteral("Group ") + camgroup + QStringLiteral(" · ") + QStringLiteral("RCP ") +
                       RCPid + QStringLiteral(": ") + viscatype + QStringLiteral(" · ") + cammodel +
                       QStringLiteral(" · ") + resolution + QStringLiteral(" ") + framerate +
                       QStringLiteral(" · ID ") + camid);
}
