// VISCA-over-IP search of the link-type page: the controller sends the
// enquiry and keeps its 2 s window; when the window closes the answers fill
// the result list, or the page says nothing was found.
#include "camselect.h"

#include "globals.h"
#include "mainwindow.h"
#include "protocoltype.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

using namespace pagemodel;

void CameraSelection::searchip()
{
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (!gController)
        return;
    gController->searchDevice(PROTOCOL_VISCA_IP);
    gCurrentCam = gCamDeviceList.value(2, gCurrentCam);
    w->buttonGroup->button(121)->setEnabled(false);
    if (searchPending)
        return;
    searchPending = true;
    // Queued behind the controller's own end-of-search handler on the same timeout.
    connect(gController->searchTimer, &QTimer::timeout, this, &CameraSelection::searchFinished,
            Qt::UniqueConnection);
#endif
}

void CameraSelection::searchFinished()
{
#ifdef HAVE_VOREL_PANEL_CONTROL
    searchPending = false;
    disconnect(gController->searchTimer, &QTimer::timeout, this, &CameraSelection::searchFinished);
    if (!gSearchResultList.isEmpty()) {
        w->showPage(IpSearchPage);
        w->ipSearchList->clear();
        w->ipSearchList->addItems(gSearchResultList);
        // A new slot arrives here with its page buttons disabled.
        for (int id : {123, 124})
            w->buttonGroup->button(id)->setEnabled(true);
    } else if (auto *l = qobject_cast<QLabel *>(w->pageLabel(LabelLinkMessage))) {
        l->setText(QStringLiteral("Can't Find any VISCA IP"));
        l->show();
    }
    gController->searchTimer->stop();
    w->buttonGroup->button(121)->setEnabled(true);
#endif
}
