// Route choice, request checking and reply bodies of the panel API, without a server.
#include "apiroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace api;

// Registers Route with Qt's meta-type system so addColumn<Route> and QFETCH can carry it in data
// rows.
Q_DECLARE_METATYPE(api::Route)

namespace {
// Text that is not a JSON object yields an empty QJsonObject, so a malformed literal here would
// silently test an empty body.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
}  // namespace

class TestApiRoutes : public QObject
{
    Q_OBJECT
private slots:
    // The rows show how routeFor chooses. Camera_manage words match case-sensitively and only as
    // the first path element. The allocation word matches for any method, network_settings splits
    // by method, and paths outside the API give Route::None.
    void routes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("method");
        QTest::addColumn<Route>("route");
        QTest::newRow("search") << "/camera_manage/camSearch" << "GET" << Route::CamSearch;
        QTest::newRow("allocate any method") << "/camera_manage/camallocate" << "PUT" << Route::CamAllocate;
        QTest::newRow("page") << "/camera_manage/Getallocation" << "GET" << Route::GetAllocation;
        // Under camera_manage, an unknown or missing word gives CameraUnknown, which is distinct
        // from None.
        QTest::newRow("other word") << "/camera_manage/delete" << "GET" << Route::CameraUnknown;
        QTest::newRow("no word") << "/camera_manage/" << "GET" << Route::CameraUnknown;
        // Even without the trailing slash, the camera_manage prefix yields CameraUnknown rather
        // than None.
        QTest::newRow("no slash") << "/camera_manage" << "GET" << Route::CameraUnknown;
        QTest::newRow("word case") << "/camera_manage/getallocation" << "GET" << Route::CameraUnknown;
        QTest::newRow("net get") << "/network_settings" << "GET" << Route::NetworkGet;
        QTest::newRow("net post") << "/network_settings" << "POST" << Route::NetworkPost;
        QTest::newRow("net put") << "/network_settings" << "PUT" << Route::NetworkOther;
        QTest::newRow("version") << "/GetVersion" << "GET" << Route::Version;
        QTest::newRow("status") << "/status" << "GET" << Route::None;
        QTest::newRow("word not first") << "/x/camera_manage/camSearch" << "GET" << Route::None;
        QTest::newRow("root") << "/" << "GET" << Route::None;
    }
    void routes()
    {
        QFETCH(QString, path);
        QFETCH(QString, method);
        QFETCH(Route, route);
        QCOMPARE(routeFor(path, method), route);
    }

    void assignmentChecks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        // These rows pin the accepted ranges. Label is non-negative or runs from -1 down to -26,
        // and Labelhardid runs from 1 to 100. CamModel runs from 0 to 4, CamResolution goes up to
        // 6 and CamFrameRate up to 7.
        QTest::newRow("all valid") << QByteArray(R"({"CamIP":"192.168.2.50","Labelhardid":5,"Label":-1,"CamID":1,"CamModel":4,"CamResolution":3,"CamFrameRate":2})") << true;
        QTest::newRow("last entries") << QByteArray(R"({"Labelhardid":100,"Label":-26,"CamModel":4,"CamResolution":6,"CamFrameRate":7})") << true;
        // Numbers sent as numeric text are accepted just as JSON numbers are.
        QTest::newRow("numeric text") << QByteArray(R"({"Labelhardid":"5","Label":"12"})") << true;
        QTest::newRow("label -27") << QByteArray(R"({"Label":-27})") << false;
        QTest::newRow("model 5") << QByteArray(R"({"CamModel":5})") << false;
        QTest::newRow("model -1") << QByteArray(R"({"CamModel":-1})") << false;
        QTest::newRow("format 7") << QByteArray(R"({"CamResolution":7})") << false;
        QTest::newRow("rate 8") << QByteArray(R"({"CamFrameRate":8})") << false;
        QTest::newRow("slot 0") << QByteArray(R"({"Labelhardid":0})") << false;
        QTest::newRow("slot 101") << QByteArray(R"({"Labelhardid":101})") << false;
        // A fractional number, a word where a number is expected, or a number where the IP text is
        // expected are all refused.
        QTest::newRow("fraction") << QByteArray(R"({"CamID":1.5})") << false;
        QTest::newRow("word") << QByteArray(R"({"CamID":"one"})") << false;
        QTest::newRow("ip number") << QByteArray(R"({"CamIP":5})") << false;
    }
    // An entry counts as accepted only when takeAssignment reads it and assignmentProblem then
    // finds nothing. When reading fails, the earlier slot number must still be in place.
    void assignmentChecks()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        // Starts from a valid earlier assignment: absent keys keep its values.
        Cameraallocates a;
        a.Labelhardid = 3;
        const Cameraallocates before = a;
        const bool taken = takeAssignment(a, obj(body));
        QCOMPARE(taken && !assignmentProblem(a), accepted);
        if (!taken)
            QCOMPARE(a.Labelhardid, before.Labelhardid);
    }

    // Both calls fill the same struct. The second body sets only Label, and the fields from the
    // first call must remain, so takeAssignment merges into the struct rather than replacing it.
    void absentKeysKeepEarlierValues()
    {
        Cameraallocates a;
        QVERIFY(takeAssignment(a, obj(R"({"CamIP":"10.0.0.9","Labelhardid":7,"CamModel":2})")));
        QVERIFY(takeAssignment(a, obj(R"({"Label":4})")));
        QCOMPARE(a.CamIP, QStringLiteral("10.0.0.9"));
        QCOMPARE(a.Labelhardid, 7);
        QCOMPARE(a.CamModel, 2);
        QCOMPARE(a.Label, 4);
    }

    // labelText maps non-negative numbers to their decimal text and -1 to -26 onto A to Z. Below
    // -26 it returns no value, which is why only valid results are dereferenced.
    void labels()
    {
        QCOMPARE(*labelText(0), QStringLiteral("0"));
        QCOMPARE(*labelText(42), QStringLiteral("42"));
        QCOMPARE(*labelText(-1), QStringLiteral("A"));
        QCOMPARE(*labelText(-26), QStringLiteral("Z"));
        QVERIFY(!labelText(-27));
    }

    // Groups are pages of ten slots, and group g starts at slot 10*(g-1)+1. So group 2 starts at
    // 11, and group 0, which groupNumber gives for empty or non-numeric text, starts at 10*(0-1)+1
    // = -9.
    void groups()
    {
        QCOMPARE(groupNumber("2"), 2);
        QCOMPARE(groupNumber(""), 0);
        QCOMPARE(groupNumber("two"), 0);
        QCOMPARE(firstSlotOfGroup(2), 11);
        QCOMPARE(firstSlotOfGroup(0), -9);
    }

    // allocationReply builds one JSON entry per position across the parallel string lists and
    // turns the text back into numbers. An empty Label becomes -254, an empty CamID becomes -1,
    // and an empty IP stays an empty string.
    void allocationPlaceholders()
    {
        Getallocations g;
        auto &l = g.lists;
        // An IP slot, an RS-485 slot and a slot never set up.
        l[Getallocations::Ip] << "10.0.0.5" << "" << "";
        l[Getallocations::Slot] << "11" << "12" << "13";
        l[Getallocations::Label] << "-1" << "7" << "";
        l[Getallocations::CamId] << "2" << "3" << "";
        l[Getallocations::Model] << "4" << "-1" << "-1";
        l[Getallocations::Resolution] << "3" << "-1" << "-1";
        l[Getallocations::FrameRate] << "2" << "-1" << "-1";
        l[Getallocations::Protocol] << "0" << "1" << "-1";
        // The reply is an object whose data array holds one object per slot, in list order.
        const QJsonArray data = QJsonDocument::fromJson(allocationReply(g)).object().value("data").toArray();
        QCOMPARE(data.size(), 3);
        QCOMPARE(data[0].toObject(), obj(R"({"CamIP":"10.0.0.5","Labelhardid":11,"Label":-1,"CamID":2,"CamModel":4,"CamResolution":3,"CamFrameRate":2,"CamProtocol":0})"));
        // The RS-485 row keeps its protocol 1 and label 7, while its model, resolution and rate
        // stay at -1.
        QCOMPARE(data[1].toObject().value("CamProtocol").toInt(), 1);
        QCOMPARE(data[1].toObject().value("Label").toInt(), 7);
        QCOMPARE(data[2].toObject(), obj(R"({"CamIP":"","Labelhardid":13,"Label":-254,"CamID":-1,"CamModel":-1,"CamResolution":-1,"CamFrameRate":-1,"CamProtocol":-1})"));
    }

    // planNetworkPost returns the reply body to send, if any, and the ordered field steps to
    // apply. dhcpOn says whether DHCP is already on before the request.
    void networkPost_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("dhcpOn");
        QTest::addColumn<QString>("reply");  // "-" for an empty body
        QTest::addColumn<QList<int>>("fields");
        // Turning DHCP on drops the static fields sent in the same body, so only the DHCP step is
        // planned.
        QTest::newRow("dhcp on, ip ignored") << QByteArray(R"({"DHCP":true,"DevIP":"10.0.0.2"})") << false << "1" << QList<int>{FieldDhcp};
        // Static fields sent while DHCP is already on, without turning it off, give no steps and
        // no reply body.
        QTest::newRow("ip while dhcp") << QByteArray(R"({"DevIP":"10.0.0.2"})") << true << "-" << QList<int>{};
        // Steps follow a fixed order: DHCP, IP, netmask, gateway.
        QTest::newRow("static") << QByteArray(R"({"DHCP":false,"DevIP":"10.0.0.2","DevNetmask":"255.255.0.0","DevGateway":"10.0.0.1"})") << true << "1"
                                << QList<int>{FieldDhcp, FieldIp, FieldNetmask, FieldGateway};
        QTest::newRow("gateway only") << QByteArray(R"({"DevGateway":"10.0.0.1"})") << false << "1" << QList<int>{FieldGateway};
        // A MAC address is refused with 0 and cancels even an otherwise valid IP step. Only a body
        // that turns DHCP on still gets through with a MAC present.
        QTest::newRow("mac") << QByteArray(R"({"DevMACaddress":"02:00:00:00:00:09"})") << false << "0" << QList<int>{};
        QTest::newRow("mac after ip") << QByteArray(R"({"DevIP":"10.0.0.2","DevMACaddress":"x"})") << false << "0" << QList<int>{};
        QTest::newRow("dhcp on with mac") << QByteArray(R"({"DHCP":true,"DevMACaddress":"x"})") << false << "1" << QList<int>{FieldDhcp};
        // Any field failing its check rejects the whole body with 0 and no steps. Examples are an
        // octet above 255, three parts, trailing text, or a value that is not a string.
        QTest::newRow("octet 256") << QByteArray(R"({"DHCP":false,"DevIP":"10.0.0.256","DevNetmask":"255.0.0.0","DevGateway":"10.0.0.1"})") << true << "0" << QList<int>{};
        QTest::newRow("three parts") << QByteArray(R"({"DevIP":"10.0.2"})") << false << "0" << QList<int>{};
        QTest::newRow("command text") << QByteArray(R"({"DevGateway":"10.0.0.1;reboot"})") << false << "0" << QList<int>{};
        QTest::newRow("number") << QByteArray(R"({"DevNetmask":24})") << false << "0" << QList<int>{};
        QTest::newRow("dhcp text") << QByteArray(R"({"DHCP":"true"})") << false << "0" << QList<int>{};
        // An empty object is answered with 1 and changes nothing.
        QTest::newRow("nothing") << QByteArray(R"({})") << false << "1" << QList<int>{};
    }
    void networkPost()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, dhcpOn);
        QFETCH(QString, reply);
        QFETCH(QList<int>, fields);
        const NetworkPlan plan = planNetworkPost(obj(body), dhcpOn);
        // An absent reply means no body is sent; the test shows that case as a dash.
        QCOMPARE(plan.reply ? QString::fromUtf8(*plan.reply) : QStringLiteral("-"), reply);
        QList<int> got;
        for (const auto &step : plan.steps)
            got << step.first;
        QCOMPARE(got, fields);
    }

    // jsonObject gives a value only for text that parses to a JSON object; arrays, broken text and
    // empty input give none.
    void notAnObject()
    {
        QVERIFY(!jsonObject("[1,2]"));
        QVERIFY(!jsonObject("{broken"));
        QVERIFY(!jsonObject(""));
        QVERIFY(jsonObject("{}"));
    }
};

QTEST_GUILESS_MAIN(TestApiRoutes)
#include "tst_apiroutes.moc"
