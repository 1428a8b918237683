#pragma once
// Records exchanged between the HTTP workers and the UI thread, the fixed
// lists the API indexes refer to, and the pure rules that go with them.

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// One camera assignment.
struct Cameraallocates {
    QString CamIP;
    int Labelhardid = 0;  // slot 1..100
    int Label = 0;        // >= 0 shown as the number; -1..-26 the letters A..Z
    int CamID = 0;
    int CamModel = 0;
    int CamResolution = 0;
    int CamFrameRate = 0;
};

// One page of ten camera slots as eight parallel lists of text, slot order.
struct Getallocations {
    static constexpr int kListCount = 8;
    enum List { Ip, Slot, Label, CamId, Model, Resolution, FrameRate, Protocol };
    std::array<QStringList, kListCount> lists;
};

// The panel's network settings.
struct Networks {
    bool DHCP = false;
    QString IP;
    QString Netmask;
    QString Gateway;
    QString MAC;
};

Q_DECLARE_METATYPE(Cameraallocates)
Q_DECLARE_METATYPE(Getallocations)
Q_DECLARE_METATYPE(Networks)

namespace api {

// Record types and the hand-over indexes of signal_Sendstructdata / signal_Getdata.
constexpr int kTypeCamera = 0;
constexpr int kTypeNetwork = 1;
constexpr int kCameraIndex = 100;
constexpr int kNetworkRequestIndex = 20;
enum NetworkField : int { FieldDhcp = 0, FieldIp = 1, FieldNetmask = 2, FieldGateway = 3 };

// Result codes of a camera assignment as the UI thread reports them; the reply is code + 1.
// kRefused (reply "0") is ours: values outside the lists, or a slot outside 1..100.
enum AssignCode : int { kRefused = -1, kAccepted = 0, kLocked = 1, kLabelled485 = 3 };

constexpr int kSlotCount = 100;
constexpr int kSlotsPerPage = 10;
constexpr int kLowestLabel = -26;

const QStringList &ipCameraModels();
const QStringList &videoFormats();
const QStringList &frameRates();
const QStringList &protocols();     // "ip", "485"
const QStringList &letterLabels();  // "A".."Z"

void registerMetaTypes();

// Decimal for 0 and above, a letter for -1..-26; nothing for anything lower.
std::optional<QString> labelText(int label);

// Why an assignment cannot be applied; nothing when it can.
std::optional<QString> assignmentProblem(const Cameraallocates &a);

}  // namespace api
