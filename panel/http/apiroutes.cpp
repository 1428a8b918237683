/*
 * Turns HTTP requests into handler input and handler state into reply bodies, and keeps no state
 * of its own. routeFor picks a route from the path and method. jsonObject and takeAssignment read
 * a camera assignment from a body, working on a copy. The reply builders write compact JSON.
 * planNetworkPost checks a whole network request before it lists the fields to hand over.
 */
#include "apiroutes.h"

#include "netaddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

namespace api {

namespace {

const QString kCameraWord = QStringLiteral("camera_manage");
const QString kNetworkWord = QStringLiteral("network_settings");
const QString kVersionWord = QStringLiteral("GetVersion");

bool isInteger(const QString &s)
{
    bool ok = false;
    s.toInt(&ok);
    return ok;
}

// Integers come as JSON numbers; integral text ("4") is taken as well.
std::optional<int> intOf(const QJsonValue &v)
{
    // A JSON number is a double and counts only when truncating it to int gives the same value, so
    // 4.0 gives 4 and 4.5 gives nothing.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d != static_cast<double>(static_cast<int>(d)))
            return std::nullopt;
        return static_cast<int>(d);
    }
    // Text is trimmed first, so " 7 " gives 7; any other JSON type (bool, null, array) gives
    // nothing.
    if (v.isString()) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        if (ok)
            return i;
    }
    return std::nullopt;
}

}  // namespace

Route routeFor(const QString &path, const QString &method)
{
    // A quick prefilter: a path without any of the three words is Route::None, which the handler
    // answers on the worker thread without queuing it.
    if (!path.contains(kCameraWord) && !path.contains(kNetworkWord) && !path.contains(kVersionWord))
        return Route::None;
    // "/camera_manage/camallocate" splits into "", "camera_manage", "camallocate", so index 1 is
    // the first segment; value() gives empty text past the end, so "/camera_manage" alone is
    // CameraUnknown.
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString first = parts.value(1);
    if (first == kCameraWord) {
        const QString word = parts.value(2);
        if (word == QLatin1String("camSearch"))
            return Route::CamSearch;
        if (word == QLatin1String("camallocate"))
            return Route::CamAllocate;
        if (word == QLatin1String("Getallocation"))
            return Route::GetAllocation;
        return Route::CameraUnknown;
    }
    if (first == kNetworkWord) {
        if (method == QLatin1String("GET"))
            return Route::NetworkGet;
        if (method == QLatin1String("POST"))
            return Route::NetworkPost;
        return Route::NetworkOther;
    }
    if (first == kVersionWord)
        return Route::Version;
    return Route::None;
}

std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool takeAssignment(Cameraallocates &a, const QJsonObject &o, QString *why)
{
    // Every key is read into a copy that is written back only at the end, so one bad key leaves a
    // untouched even when earlier keys were good.
    Cameraallocates next = a;
    if (o.contains(QLatin1String("CamIP"))) {
        const QJsonValue v = o.value(QLatin1String("CamIP"));
        if (!v.isString()) {
            if (why)
                *why = QStringLiteral("CamIP is not a string");
            return false;
        }
        next.CamIP = v.toString();
    }
    // Pairs each integer key with the member it fills, written through the member pointer in the
    // loop below.
    const std::pair<const char *, int Cameraallocates::*> ints[] = {
        {"Labelhardid", &Cameraallocates::Labelhardid}, {"Label", &Cameraallocates::Label},
        {"CamID", &Cameraallocates::CamID},             {"CamModel", &Cameraallocates::CamModel},
        {"CamResolution", &Cameraallocates::CamResolution}, {"CamFrameRate", &Cameraallocates::CamFrameRate},
    };
    for (const auto &[key, field] : ints) {
        const QString k = QLatin1String(key);
        if (!o.contains(k))
            continue;
        const auto i = intOf(o.value(k));
        if (!i) {
            if (why)
                *why = k + QStringLiteral(" is not an integer");
            return false;
        }
        next.*field = *i;
    }
    a = next;
    return true;
}

int groupNumber(const QString &text)
{
    bool ok = false;
    const int g = text.trimmed().toInt(&ok);
    return ok ? g : 0;
}

int firstSlotOfGroup(int group)
{
    // Group 1 starts at slot 1 and group 3 at slot 21; group 0 gives -9.
    return (group - 1) * kSlotsPerPage + 1;
}

QByteArray allocationReply(const Getallocations &g)
{
    const auto &l = g.lists;
    QJsonArray data;
    // Rows follow the length of the Slot list; where a parallel list is shorter, value() gives
    // empty text and toInt turns it into 0.
    for (int i = 0; i < l[Getallocations::Slot].size(); ++i) {
        QString camId = l[Getallocations::CamId].value(i);
        QString label = l[Getallocations::Label].value(i);
        // Only CamID and Label are checked for integer text; the other fields go straight through
        // toInt, where text that is not an integer becomes 0.
        if (!isInteger(camId))
            camId = QStringLiteral("-1");
        if (!isInteger(label))
            label = QStringLiteral("-254");
        QJsonObject o;
        o.insert(QStringLiteral("CamIP"), l[Getallocations::Ip].value(i));
        o.insert(QStringLiteral("Labelhardid"), l[Getallocations::Slot].value(i).toInt());
        o.insert(QStringLiteral("Label"), label.toInt());
        o.insert(QStringLiteral("CamID"), camId.toInt());
        o.insert(QStringLiteral("CamModel"), l[Getallocations::Model].value(i).toInt());
        o.insert(QStringLiteral("CamResolution"), l[Getallocations::Resolution].value(i).toInt());
        o.insert(QStringLiteral("CamFrameRate"), l[Getallocations::FrameRate].value(i).toInt());
        o.insert(QStringLiteral("CamProtocol"), l[Getallocations::Protocol].value(i).toInt());
        data.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

QByteArray networkReply(const Networks &n)
{
    const QJsonObject o{{QStringLiteral("DHCP"), n.DHCP},
                        {QStringLiteral("DevIP"), n.IP},
                        {QStringLiteral("DevNetmask"), n.Netmask},
                        {QStringLiteral("DevGateway"), n.Gateway},
                        {QStringLiteral("DevMACaddress"), n.MAC}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray searchReply(const QStringList &results)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("Searchresultlist"), QJsonArray::fromStringList(results)}})
        .toJson(QJsonDocument::Compact);
}

NetworkPlan planNetworkPost(const QJsonObject &o, bool dhcpOn)
{
    // A refusal carries no steps, so any steps gathered before the bad key are dropped with it.
    const NetworkPlan refused{{}, QByteArray("0")};
    NetworkPlan plan;
    bool dhcp = dhcpOn;
    if (o.contains(QLatin1String("DHCP"))) {
        const QJsonValue v = o.value(QLatin1String("DHCP"));
        if (!v.isBool())
            return refused;
        dhcp = v.toBool();
        Networks n;
        n.DHCP = dhcp;
        plan.steps.append({FieldDhcp, n});
        // Turning DHCP on answers "1" at once with that single step; the address and MAC keys are
        // not looked at.
        if (dhcp) {
            plan.reply = QByteArray("1");
            return plan;
        }
    }
    const std::pair<const char *, NetworkField> addresses[] = {
        {"DevIP", FieldIp}, {"DevNetmask", FieldNetmask}, {"DevGateway", FieldGateway}};
    for (const auto &[key, field] : addresses) {
        const QString k = QLatin1String(key);
        if (!o.contains(k))
            continue;
        // Reached only when the request had no DHCP key and the panel is in DHCP mode, so steps is
        // still empty here.
        if (dhcp)
            return plan;  // addresses are not taken while DHCP is on: empty reply
        const QJsonValue v = o.value(k);
        if (!v.isString() || !netaddr::parseStrict(v.toString()))
            return refused;
        // Each step carries only the changed field in a fresh Networks; runNetworkPost reads only
        // the field that the step names.
        Networks n;
        n.DHCP = dhcp;
        const QString text = v.toString();
        (field == FieldIp ? n.IP : field == FieldNetmask ? n.Netmask : n.Gateway) = text;
        plan.steps.append({field, n});
    }
    // Checked after the addresses, so a request with valid addresses plus a MAC key is still
    // refused as a whole.
    if (o.contains(QLatin1String("DevMACaddress")))
        return refused;  // the MAC address cannot be changed
    plan.reply = QByteArray("1");
    return plan;
}

}  // namespace api
