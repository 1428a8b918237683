// Camera buttons: ten groups of ten slots, the group arrows and the choice
// of a slot. The full camera choice (page state save/restore, IP search) is
// installed through cameraChoiceHook; without it a click makes the slot
// current from its stored set-up.
#include "mainwindow.h"

#include "globals.h"
#include "mainwindowform.h"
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
    // The choice itself (page state of the slot left and of the slot chosen)
    // is the camera selection's, installed through cameraChoiceHook.
    connect(camButtonGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (cameraChoiceHook)
            cameraChoiceHook(id);
    });
}
