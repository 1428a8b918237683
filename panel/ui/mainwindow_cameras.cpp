// Camera buttons: ten groups of ten slots, the group arrows and the choice
// of a slot. The full camera choice (page state save/restore, IP search) is
// installed through cameraChoiceHook; without it a click makes the slot
// current from its stored set-up.
#include "mainwindow.h"

#include "camdevice.h"
#include "displayformats.h"
#include "globals.h"
#include "lockeffects.h"
#include "mainwindowform.h"
#include "settingsfiles.h"
#include "stylesheets.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>

using namespace pagemodel;

void MainWindow::camcreate()
{
    static constexpr int kX[] = {30, 120, 210, 300, 390};
    for (int id = 1; id <= kCameraCount; ++id) {
        auto *b = new QPushButton(QStringLiteral("camButton%1").arg(id), ui->centralwidget);
        b->setObjectName(QStringLiteral("camButton%1").arg(id));
        b->setText(QString());
        const int inGroup = (id - 1) % 10;
        b->setGeometry(kX[inGroup % 5], inGroup < 5 ? 40 : 120, 70, 70);
        b->setStyleSheet(QString::fromUtf8(style::kCamNormal));
        b->setFocusPolicy(Qt::NoFocus);
        camButtonGroup->addButton(b, id);
    }
}

void MainWindow::campagechoose(int n)
{
    ui->label_2->setText(QStringLiteral("Group ") + QString::number(n));
    for (int id = 1; id <= kCameraCount; ++id)
        camButtonGroup->button(id)->hide();
    for (int id = 10 * (n - 1) + 1; id <= 10 * n && id <= kCameraCount; ++id)
        camButtonGroup->button(id)->show();
}

void MainWindow::on_campageinc_clicked()
{
    camPage = camPage >= 10 ? 1 : camPage + 1;
    campagechoose(camPage);
}

void MainWindow::on_campagedec_clicked()
{
    camPage = camPage <= 1 ? 10 : camPage - 1;
    campagechoose(camPage);
}

void MainWindow::camchoose()
{
    connect(camButtonGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (cameraChoiceHook) {
            cameraChoiceHook(id);
            return;
        }
        if (setupMode && id == currentSlot)
            return;
        QAbstractButton *clicked = camButtonGroup->button(id);
        for (QAbstractButton *b : camButtonGroup->buttons())
            b->setStyleSheet(QString::fromUtf8(style::kCamNormal));
        const settings::SlotSetup setup = settings::loadSlotSetup(id);
        const bool serial = clicked->text().isEmpty() || setup.viscatype == QLatin1String("485");
        clicked->setStyleSheet(QString::fromUtf8(serial ? style::kCamChosenSerial : style::kCamChosenIp));
        camgroup = QString::number((id - 1) / 10 + 1);
        currentSlot = id;
        selectedSlots << QString::number(id);
        previousCamSlot = selectedSlots.value(selectedSlots.size() - 2).toInt();
        startupChoice = false;

        if (clicked->text().isEmpty()) {
            for (int b = 0; b <= kWiredButtonLast; ++b)
                buttonGroup->button(b)->setEnabled(false);
            ui->campageinc->setEnabled(false);
            ui->campagedec->setEnabled(false);
            RCPidint = id;
            RCPid = QString::number(id);
            setText(4, RCPid);
            camidint = id;
            camid = QString::number(id);
            setText(5, camid);
            viscatype.clear();
            labelinit();
            ui->label->setStyleSheet(QString::fromUtf8(style::kStatusOrange));
            writeStatusLineSpaced();
            // The link-type buttons stay usable: they start the set-up.
            for (int b : {120, 121, 122})
                buttonGroup->button(b)->setEnabled(true);
            showPage(LinkTypePage);
            return;
        }
        ui->campageinc->setEnabled(true);
        ui->campagedec->setEnabled(true);
        viscatype = setup.viscatype;
        cammodel = setup.cammodel;
        resolution = setup.resolution;
        framerate = setup.framerate;
        RCPidint = setup.RCPidint;
        camidint = setup.camidint;
        if (gCurrentCam) {
            gCurrentCam->setCameraIPString(setup.ipstring);
            gCurrentCam->info.camAddr = static_cast<uint8_t>(camidint);
        }
        dataexchange();
        settextinit();
        ui->label->setStyleSheet(QString::fromUtf8(style::kStatusGreen));
        RCPid = displayformat::rcpIdText(RCPidint);
        camid = QString::number(camidint);
        writeStatusLine();
        if (viscatype == QLatin1String("485"))
            gCurrentProtocol = PROTOCOL_VISCA;
        else if (viscatype == QLatin1String("ip"))
            gCurrentProtocol = PROTOCOL_VISCA_IP;
        favpagestate();
        const int menu = qBound(1, slotMenuPages.value(id - 1).toInt(), 6);
        menuButton(panelLocked ? FavPage : menu)->click();
        lockeffects::applyToCameraButtons(camButtonGroup, panelLocked);
    });
}
