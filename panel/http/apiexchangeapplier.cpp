/*
 * Applies what HTTP API clients send and answers what they ask, once connectTo has wired it to a
 * RequestHandler. A camera assignment is checked, stored in the slot settings and labels, then
 * becomes either the live camera's configuration or a web-side format sent to that camera. A
 * network field updates gSystemConfig and may apply the network. Reads return one page of the slot
 * table or the current addresses. Every assignment outcome, success included, goes back as a code
 * through signal_error.
 */
#include "apiexchangeapplier.h"

#include "apiroutes.h"

#include "camdevice.h"
#include "globals.h"
#include "netaddress.h"
#include "protocoltype.h"
#include "requesthandler.h"
#include "settingsfiles.h"
#include "settingsnames.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif
#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcApply, "vorel.http.apply")

using namespace api;
namespace names = settings::names;

ApiExchangeApplier::ApiExchangeApplier(ApiWindow *window, QObject *parent) : QObject(parent), m_window(window)
{
    registerMetaTypes();
}

void ApiExchangeApplier::connectTo(RequestHandler *handler)
{
    connect(handler, &RequestHandler::signal_Sendstructdata, this, &ApiExchangeApplier::slot_Revstructdata);
    connect(handler, &RequestHandler::signal_Getdata, this, &ApiExchangeApplier::slot_dataexchange);
    connect(this, &ApiExchangeApplier::signal_Sendgetdata, handler, &RequestHandler::slot_Revgetdata);
    connect(this, &ApiExchangeApplier::signal_error, handler, &RequestHandler::signal_error);
}

void ApiExchangeApplier::slot_Revstructdata(QVariant varValue, int type, int index)
{
    qCDebug(lcApply) << "slot_Revstructdata" << type << index;
    // A payload that does not match its type, or an unknown type, is dropped with no answer.
    if (type == kTypeCamera && varValue.canConvert<Cameraallocates>()) {
        // The lambda holds its own copy; with this as the timer's context, the call is dropped if
        // the applier is destroyed first.
        const Cameraallocates a = varValue.value<Cameraallocates>();
        qCDebug(lcApply) << "CALabelhardid" << a.Labelhardid;
        // The UI keeps running meanwhile; the handler holds other exchanges back.
        QTimer::singleShot(kAnswerDelayMs, this, [this, a] { assign(a); });
    } else if (type == kTypeNetwork && varValue.canConvert<Networks>()) {
        applyNetworkField(varValue.value<Networks>(), index);
    }
}

void ApiExchangeApplier::assign(const Cameraallocates &a)
{
    // Checks run in order and the first failure answers: an invalid request, a locked panel, then
    // a captioned slot whose saved setup is a 485 camera.
    if (const auto problem = assignmentProblem(a)) {
        qCWarning(lcApply) << "assignment refused:" << *problem;
        emit signal_error(kRefused);
        return;
    }
    const int slot = a.Labelhardid;
    if (m_window->panelLocked()) {
        emit signal_error(kLocked);
        return;
    }
    if (!m_window->slotCaption(slot).isEmpty() &&
        settings::loadSlotSetup(slot).viscatype == QLatin1String("485")) {
        emit signal_error(kLabelled485);
        return;
    }

    settings::SlotSetup setup;
    setup.viscatype = QStringLiteral("ip");
    setup.ipstring = a.CamIP;
    // Reached only after assignmentProblem found nothing; model, format and rate arrive as indexes
    // into their lists.
    setup.cammodel = ipCameraModels().at(a.CamModel);
    setup.resolution = videoFormats().at(a.CamResolution);
    setup.framerate = frameRates().at(a.CamFrameRate);
    setup.RCPidint = a.Label;
    setup.camidint = a.CamID;
    settings::saveSlotSetup(slot, setup);

    QStringList &saved = m_window->slotSavedFlags();
    if (slot < saved.size())
        saved[slot] = QStringLiteral("0");

    const QString label = *labelText(a.Label);
    QStringList &labels = m_window->slotLabels();
    // Padded to kSlotTableSize so the saved list keeps one entry per table slot.
    while (labels.size() < settings::kSlotTableSize)
        labels << QString();
    labels[slot] = label;
    settings::saveLabels(labels);
    qCDebug(lcApply) << "Cameraallocatesstr1.CALabelhardid=" << slot;

    // For the slot on screen, the live camera globals, the protocol (an atomic store the IP link
    // reads) and the current record's address change at once. For any other slot, only the
    // web-side format globals change, and the format goes to that camera's address.
    if (slot == m_window->currentSlot()) {
        qCDebug(lcApply) << "inside configured label";
        viscatype = setup.viscatype;
        cammodel = setup.cammodel;
        resolution = setup.resolution;
        framerate = setup.framerate;
        RCPidint = a.Label;
        RCPid = label;
        camidint = a.CamID;
        camid = QString::number(a.CamID);
        gCurrentProtocol = PROTOCOL_VISCA_IP;
        if (gCurrentCam) {
            gCurrentCam->setCameraIPString(a.CamIP);
            gCurrentCam->info.camAddr = static_cast<uint8_t>(a.CamID);
        }
        m_window->showReassignedCamera();
#ifdef HAVE_VOREL_PANEL_CONTROL
        if (gController)
            gController->cam_resolutionset();
#endif
    } else {
        webcammodel = setup.cammodel;
        webresolution = setup.resolution;
        webframerate = setup.framerate;
#ifdef HAVE_VOREL_PANEL_CONTROL
        if (gController)
            gController->webcam_resolutionset(a.CamIP);
#elif defined(HAVE_VOREL_PANEL_PROTOCOL)
        if (gPtzProtocol)
            gPtzProtocol->visca_webip_ctl(CTL_VIDEO_FORMAT_IP, a.CamIP);
#endif
    }
    // The caption changes only after settings and live state, and kAccepted goes out only once the
    // screen has left its setup modes.
    m_window->setSlotCaption(slot, label);
    m_window->endSetupModes();
    emit signal_error(kAccepted);
}

void ApiExchangeApplier::applyNetworkField(const Networks &n, int field)
{
    auto octets = [](const QString &text) { return netaddr::parseStrict(text); };
    switch (field) {
    // Enabling DHCP applies the network at once; disabling it only clears the flag.
    case FieldDhcp:
        gSystemConfig.dhcpEnable = n.DHCP ? 1 : 0;
        if (n.DHCP)
            m_window->applyNetwork();
        return;
    // The address and netmask are only stored; the gateway field applies the network. Text that
    // parseStrict rejects keeps the stored value, and for the gateway nothing is applied.
    case FieldIp:
        if (const auto o = octets(n.IP))
            gSystemConfig.ipAddr = *o;
        return;
    case FieldNetmask:
        if (const auto o = octets(n.Netmask))
            gSystemConfig.netMask = *o;
        return;
    case FieldGateway:
        if (const auto o = octets(n.Gateway)) {
            gSystemConfig.gateWay = *o;
            m_window->applyNetwork();
        }
        return;
    default:
        return;
    }
}

void ApiExchangeApplier::slot_dataexchange(int type, int group)
{
    if (type == kTypeCamera) {
        qCDebug(lcApply) << "dataexchange:Getallocation";
        emit signal_Sendgetdata(QVariant::fromValue(allocationPage(group)), kTypeCamera);
    } else if (type == kTypeNetwork) {
        qCDebug(lcApply) << "dataexchange:Network";
        emit signal_Sendgetdata(QVariant::fromValue(currentNetwork()), kTypeNetwork);
    }
}

Getallocations ApiExchangeApplier::allocationPage(int group)
{
    Getallocations page;
    auto &l = page.lists;
    const auto table = settings::open(names::kLiveOrg, names::kSlotTableApp);
    const int first = firstSlotOfGroup(group);
    // Every slot adds one entry to each of the eight lists on both branches, so the lists stay
    // equally long and line up by index.
    for (int slot = first; slot < first + kSlotsPerPage; ++slot) {
        // Slots outside 1..100 are never read: they come back empty.
        const bool real = slot >= 1 && slot <= kSlotCount;
        // The group is entered and left under the same test, so the settings group stack stays
        // balanced.
        if (real)
            table->beginGroup(QLatin1String(names::kSlotGroupPrefix) + QString::number(slot));
        auto text = [&](const char *key) {
            return real ? table->value(QLatin1String(key), QString()).toString() : QString();
        };
        // Indexes are sent rather than text, and text not found in its list gives -1.
        const int protocol = protocols().indexOf(text(names::kViscaType));
        l[Getallocations::Protocol] << QString::number(protocol);
        l[Getallocations::Slot] << QString::number(slot);
        l[Getallocations::Label] << text(names::kRcpIdInt);
        l[Getallocations::CamId] << text(names::kCamIdInt);
        // When the type text is the second entry of protocols(), the row carries no IP data: an
        // empty address and -1 for model, format and rate.
        if (protocol == 1) {
            l[Getallocations::Ip] << QString();
            for (int i : {Getallocations::Model, Getallocations::Resolution, Getallocations::FrameRate})
                l[i] << QStringLiteral("-1");
        } else {
            l[Getallocations::Ip] << text(names::kIpString);
            l[Getallocations::Model] << QString::number(ipCameraModels().indexOf(text(names::kCamModel)));
            l[Getallocations::Resolution] << QString::number(videoFormats().indexOf(text(names::kResolution)));
            l[Getallocations::FrameRate] << QString::number(frameRates().indexOf(text(names::kFrameRate)));
        }
        if (real)
            table->endGroup();
    }
    return page;
}

Networks ApiExchangeApplier::currentNetwork()
{
    const SystemConfig &c = gSystemConfig;
    Networks n;
    n.DHCP = c.dhcpEnable != 0;
    // With DHCP on, the dhcp fields are reported; otherwise the static ones.
    n.IP = netaddr::format(n.DHCP ? c.dhcpIpAddr : c.ipAddr);
    n.Netmask = netaddr::format(n.DHCP ? c.dhcpNetMask : c.netMask);
    n.Gateway = netaddr::format(n.DHCP ? c.dhcpGateWay : c.gateWay);
    return n;
}
