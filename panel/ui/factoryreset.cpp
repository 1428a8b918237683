// Factory reset (hold of the Factory Reset key): the live settings and the
// web service's data go, the web service starts afresh, the window returns
// to its start state on slot 1. Profiles are kept.
#include "buttonactions.h"

#include "board.h"
#include "camdevice.h"
#include "camselect.h"
#include "globals.h"
#include "mainwindow.h"
#include "matrix.h"
#include "settingsfiles.h"
#include "uiglobals.h"
#include "windowglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QLoggingCategory>

// Lets the warnings of a factory reset be filtered apart from the rest of the window's logging.
Q_LOGGING_CATEGORY(lcReset, "vorel.ui.reset")

using namespace pagemodel;

void ButtonActions::factoryReset()
{
    // A failed erase is only logged; the reset goes on, so the web service and the window are
    // still reset.
    if (!settings::eraseLiveSettings())
        qCWarning(lcReset) << "live settings not fully removed";
    const QString webData = board::path(QStringLiteral("/oem/vorelv3-web.DATA"));
    if (QDir(webData).exists() && !QDir(webData).removeRecursively())
        qCWarning(lcReset) << "web service data not fully removed:" << webData;
    // The running web service is killed before a new one is started detached, so the new instance
    // finds its data folder already emptied.
    board::runCommand(QStringLiteral("killall"), {QStringLiteral("vorelv3-web")});
    if (!board::startDetached(board::path(QStringLiteral("/oem/usr/bin/vorelv3-web")), {}))
        qCWarning(lcReset) << "web service not restarted";

    for (int id = 1; id <= MainWindow::kCameraCount; ++id)
        w->cameraButton(id)->setText(QString());
    resetToModelDefaults(w);

    w->slotSavedFlags.clear();
    w->slotLabels.clear();
    // The slot lists are rebuilt as the constructor builds them: one more label and saved flag
    // than there are cameras, so a slot number indexes them directly, and one menu page per
    // camera.
    for (int i = 0; i <= MainWindow::kCameraCount; ++i) {
        w->slotSavedFlags << QStringLiteral("0");
        w->slotLabels << QString();
    }
    w->selectedSlots = QStringList{QStringLiteral("1")};
    w->slotMenuPages.clear();
    for (int i = 0; i < MainWindow::kCameraCount; ++i)
        w->slotMenuPages << QStringLiteral("1");
    // Index 0 is skipped; every other RS-485 address goes back to 1.
    for (size_t a = 1; a < rs485camidlist.size(); ++a)
        rs485camidlist[a] = 1;

    // Both modes are cleared before the click, so slot 1 is chosen normally; holdCameraKey sets
    // setupMode before the same kind of click.
    w->setupMode = false;
    w->profileCopyMode = false;
    // Enabled first because a click on a disabled Qt button does nothing.
    w->cameraButton(1)->setEnabled(true);
    w->cameraButton(1)->click();
    if (w->matrixPage)
        w->matrixPage->datadefaultset();
    if (gCurrentCam)
        gCurrentCam->info.camAddr = 1;
}
