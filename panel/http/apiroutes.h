#pragma once
// The API's routes as pure functions: which route a request takes, how a
// request body becomes handler state, and how state becomes a reply body.

#include "apirecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace api {

enum class Route {
    None,           // no route word: 200 with an empty body
    CamSearch,
    CamAllocate,
    GetAllocation,
    CameraUnknown,  // "/camera_manage/" with another word or none: "0"
    NetworkGet,
    NetworkPost,
    NetworkOther,   // other methods: empty body
    Version,
};

Route routeFor(const QString &path, const QString &method);

// A body that is a JSON object; nothing for anything else.
std::optional<QJsonObject> jsonObject(const QByteArray &body);

// Takes the assignment keys present in o into a (absent keys keep their value).
// Fails, leaving a unchanged, when a value has the wrong type.
bool takeAssignment(Cameraallocates &a, const QJsonObject &o, QString *why = nullptr);

// "Group" as a page number; anything that is not an integer is 0.
int groupNumber(const QString &text);

// Slots of a page: (group - 1) * 10 + 1 .. + 10.
int firstSlotOfGroup(int group);

// {"data":[...]} with ten objects; a camera address that is not an integer
// becomes -1, a label that is not an integer -254.
QByteArray allocationReply(const Getallocations &g);

QByteArray networkReply(const Networks &n);
QByteArray searchReply(const QStringList &results);

// What a network POST hands to the UI thread and what it answers. The whole
// request is checked before anything is handed over: an address that is not
// four numbers 0..255, a value of the wrong type or a MAC address refuses it.
struct NetworkPlan {
    QList<std::pair<NetworkField, Networks>> steps;
    std::optional<QByteArray> reply;  // nothing: empty body
};
NetworkPlan planNetworkPost(const QJsonObject &o, bool dhcpOn);

}  // namespace api
