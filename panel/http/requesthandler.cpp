/*
 * Moves API exchanges onto the handler's own thread and runs them one at a time. service is called
 * on HTTP worker threads and posts each routed request into a queue. startNext takes the head,
 * marks the handler busy and dispatches by route. Routes that need the window store a continuation
 * in m_onData or m_onCode and emit a signal, and the answer runs that continuation once. finish
 * sends the reply and schedules the next exchange.
 */
#include "requesthandler.h"

#include "apiroutes.h"
#include "board.h"
#include "globals.h"
#include "protocoltype.h"

#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QFile>
#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTimer>

Q_LOGGING_CATEGORY(lcApi, "vorel.http.api")

using namespace api;

namespace {

const QByteArray kJson = QByteArrayLiteral("application/json");

ApiReply text(const QByteArray &body)
{
    return ApiReply{200, body, QByteArrayLiteral("text/plain; charset=utf-8")};
}

ApiReply json(const QByteArray &body)
{
    return ApiReply{200, body, kJson};
}

ApiReply empty()
{
    return ApiReply{};
}

QString macAddressFile()
{
    return board::path(QStringLiteral("/sys/class/net/%1/address").arg(board::config().interface));
}

}  // namespace

RequestHandler::RequestHandler(QObject *parent) : QObject(parent)
{
    registerMetaTypes();
    // The answers arrive on this thread (from the window, or from a window that
    // forwards its own signal_error); each is meant for the running exchange only.
    connect(this, &RequestHandler::signal_Reveddata, this, [this] {
        // std::exchange clears the stored continuation before running it, so a second answer for
        // the same exchange finds nothing to call.
        if (auto then = std::exchange(m_onData, nullptr))
            then();
    });
    connect(this, &RequestHandler::signal_error, this, [this](int code) {
        if (auto then = std::exchange(m_onCode, nullptr))
            then(code);
    });
    qCDebug(lcApi) << "RequestHandler: created";
}

void RequestHandler::service(ApiRequest request, ReplySink reply)
{
    qCDebug(lcApi) << "############################## Path" << request.path;
    // Requests with no route word are answered at once on the worker thread and never reach the
    // queue.
    if (routeFor(request.path, request.method) == api::Route::None) {
        reply(empty());
        return;
    }
    Exchange e{std::move(request), std::move(reply)};
    // Queued so that enqueue runs on the handler's thread; the request and its reply sink move
    // into the lambda.
    QMetaObject::invokeMethod(this, [this, e = std::move(e)]() mutable { enqueue(std::move(e)); },
                              Qt::QueuedConnection);
}

void RequestHandler::enqueue(Exchange e)
{
    m_queue.push_back(std::move(e));
    if (!m_busy)
        startNext();
}

void RequestHandler::startNext()
{
    // Returns early when enqueue has already started an exchange before the zero-delay timer from
    // finish fires.
    if (m_busy || m_queue.empty())
        return;
    m_busy = true;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    switch (routeFor(m_current.request.path, m_current.request.method)) {
    case api::Route::CamSearch:
        runCamSearch();
        break;
    case api::Route::CamAllocate:
        runCamAllocate();
        break;
    case api::Route::GetAllocation:
        runGetAllocation();
        break;
    case api::Route::CameraUnknown:
        finish(text("0"));
        break;
    case api::Route::NetworkGet:
        runNetworkGet();
        break;
    case api::Route::NetworkPost:
        runNetworkPost();
        break;
    case api::Route::Version:
        runVersion();
        break;
    case api::Route::NetworkOther:
    case api::Route::None:
        finish(empty());
        break;
    }
}

void RequestHandler::finish(const ApiReply &reply)
{
    // Cleared first, so an answer that arrives after this reply, for an exchange that is already
    // over, runs nothing.
    m_onData = nullptr;
    m_onCode = nullptr;
    const ReplySink sink = std::move(m_current.reply);
    m_current = Exchange{};
    if (sink)
        sink(reply);
    m_busy = false;
    // The next exchange starts from the event loop, not from inside this one's answer.
    if (!m_queue.empty())
        QTimer::singleShot(0, this, &RequestHandler::startNext);
}

bool RequestHandler::awaitData(std::function<void()> then)
{
    // With no receiver for signal_Getdata no answer would ever come, so the exchange ends here
    // with 503 and the caller must return without emitting.
    if (!isSignalConnected(QMetaMethod::fromSignal(&RequestHandler::signal_Getdata))) {
        finish(ApiReply{503, QByteArrayLiteral("panel not ready"), {}});
        return false;
    }
    // Stored before the caller emits: with a direct connection the answer, and so this
    // continuation, runs inside the emit.
    m_onData = std::move(then);
    return true;
}

void RequestHandler::dataexchange(int type, int index)
{
    if (type == kTypeCamera) {
        // For cameras the whole stored assignment goes out with kCameraIndex, whatever index was
        // passed.
        emit signal_Sendstructdata(QVariant::fromValue(m_assignment), kTypeCamera, kCameraIndex);
        return;
    }
    if (type != kTypeNetwork)
        return;
    // Only the field named by index is copied into a fresh record and the rest stay at their
    // defaults; an index outside the four fields sends nothing.
    Networks n;
    switch (index) {
    case FieldDhcp:
        n.DHCP = m_network.DHCP;
        break;
    case FieldIp:
        n.IP = m_network.IP;
        break;
    case FieldNetmask:
        n.Netmask = m_network.Netmask;
        break;
    case FieldGateway:
        n.Gateway = m_network.Gateway;
        break;
    default:
        return;
    }
    emit signal_Sendstructdata(QVariant::fromValue(n), kTypeNetwork, index);
}

void RequestHandler::slot_Revgetdata(QVariant varValue, int type)
{
    if (type == kTypeCamera && varValue.canConvert<Getallocations>()) {
        m_page = varValue.value<Getallocations>();
    } else if (type == kTypeNetwork && varValue.canConvert<Networks>()) {
        // The four fields are copied one by one, so m_network.MAC, read from the board file, is
        // kept.
        const Networks n = varValue.value<Networks>();
        m_network.DHCP = n.DHCP;
        m_network.IP = n.IP;
        m_network.Netmask = n.Netmask;
        m_network.Gateway = n.Gateway;
    } else {
        // An unknown type or a variant holding the wrong record sends no signal, so the running
        // exchange keeps waiting.
        return;
    }
    emit signal_Reveddata();
}

void RequestHandler::runCamSearch()
{
#ifdef HAVE_VOREL_PANEL_PROTOCOL
    if (gPtzProtocol) {
        // The search switches the shared protocol and status; the panel's own
        // search puts them back when its window closes, so this one does too.
        const int protocol = gCurrentProtocol;
        const int status = gCurrenConnectStatus;
        gPtzProtocol->ptzSearch(PROTOCOL_VISCA_IP);
        // The result is read after kSearchWaitMs; the saved protocol and status are put back only
        // if they still show this IP search, so a change made in the meantime is kept.
        QTimer::singleShot(kSearchWaitMs, this, [this, protocol, status] {
            if (gCurrentProtocol == PROTOCOL_VISCA_IP && gCurrenConnectStatus == CONNECT_SEARCHING) {
                gCurrentProtocol = protocol;
                gCurrenConnectStatus = status;
            }
            qCDebug(lcApi) << "gSearchResultList=" << gSearchResultList;
            finish(json(searchReply(gSearchResultList)));
        });
        return;
    }
#endif
    finish(json(searchReply({})));
}

void RequestHandler::runCamAllocate()
{
    const auto o = jsonObject(m_current.request.body);
    if (!o) {
        finish(empty());
        return;
    }
    // Starts from the last accepted assignment, so keys left out keep their values: after slot 5
    // was assigned, {"Label":3} sets label 3 on slot 5.
    Cameraallocates next = m_assignment;
    QString why;
    if (!takeAssignment(next, *o, &why)) {
        qCWarning(lcApi) << "camallocate refused:" << why;
        finish(text("0"));
        return;
    }
    if (const auto problem = assignmentProblem(next)) {
        qCWarning(lcApi) << "camallocate refused:" << *problem;
        finish(text("0"));
        return;
    }
    m_assignment = next;
    qCDebug(lcApi) << "CamIP" << next.CamIP << "Labelhardid" << next.Labelhardid << "Label" << next.Label << "CamID"
                   << next.CamID << "CamModel" << next.CamModel << "CamResolution" << next.CamResolution
                   << "CamFrameRate" << next.CamFrameRate;
    if (!isSignalConnected(QMetaMethod::fromSignal(&RequestHandler::signal_Sendstructdata))) {
        finish(ApiReply{503, QByteArrayLiteral("panel not ready"), {}});
        return;
    }
    // The reply is code + 1: kAccepted answers "1", kLocked "2", kLabelled485 "4" and kRefused
    // "0"; it is set before dataexchange for the same direct-connection reason as in awaitData.
    m_onCode = [this](int code) { finish(text(QByteArray::number(code + 1))); };
    dataexchange(kTypeCamera, kCameraIndex);
}

void RequestHandler::runGetAllocation()
{
    const int group = groupNumber(m_current.request.query.value(QStringLiteral("Group")));
    qCDebug(lcApi) << "group=" << group;
    if (!awaitData([this] {
            qCDebug(lcApi) << "GACamIP" << m_page.lists[Getallocations::Ip];
            finish(json(allocationReply(m_page)));
        }))
        return;
    emit signal_Getdata(kTypeCamera, group);
}

void RequestHandler::runNetworkGet()
{
    // The MAC address comes from the interface's board file, not from the window; if the file
    // cannot be opened, the last value read stays.
    QFile f(macAddressFile());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_network.MAC = QString::fromLatin1(f.readLine()).trimmed();
        qCDebug(lcApi) << "MAC Address:" << m_network.MAC;
    }
    if (!awaitData([this] { finish(json(networkReply(m_network))); }))
        return;
    emit signal_Getdata(kTypeNetwork, kNetworkRequestIndex);
}

void RequestHandler::runNetworkPost()
{
    const auto o = jsonObject(m_current.request.body);
    if (!o) {
        finish(empty());
        return;
    }
    // The DHCP rule looks at the panel's mode as it is now, not as a client last saw it.
    auto apply = [this, o = *o] {
        const NetworkPlan plan = planNetworkPost(o, m_network.DHCP);
        // Each step updates the held value and hands only that field to the window, in the plan's
        // order with DHCP first; then the plan's reply is sent, or an empty body when it has none.
        for (const auto &[field, values] : plan.steps) {
            switch (field) {
            case FieldDhcp:
                m_network.DHCP = values.DHCP;
                break;
            case FieldIp:
                m_network.IP = values.IP;
                break;
            case FieldNetmask:
                m_network.Netmask = values.Netmask;
                break;
            case FieldGateway:
                m_network.Gateway = values.Gateway;
                break;
            }
            qCDebug(lcApi) << "network field" << int(field) << "taken";
            dataexchange(kTypeNetwork, field);
        }
        finish(plan.reply ? text(*plan.reply) : empty());
    };
    if (!awaitData(apply))
        return;
    emit signal_Getdata(kTypeNetwork, kNetworkRequestIndex);
}

void RequestHandler::runVersion()
{
    finish(text(gSoftWareVersion.toUtf8()));
}
