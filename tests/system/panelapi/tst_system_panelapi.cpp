// The panel program's HTTP API on a fresh simulated board: the real VORELV2
// binary, driven only over HTTP, with the camera simulator as the IP camera.
#include "cmdtables.h"
#include "panelapiboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <future>
#include <vector>

namespace {

// Starts one simulated board with a labelled RS-485 camera seeded in slot 7 and a camera simulator
// on a private loopback address, then drives the panel program only through HTTP requests. The
// test slots run in declaration order and share this one board, so later slots see what earlier
// slots changed. twentyClientsAtOnce expects the camera that assignmentOnAnUnlockedPanel put in
// slot 5, and networkSettings starts from the address every earlier slot saw. The helpers parse
// reply bodies, fetch allocation pages and write INI settings under the board root. Only
// assignmentOnALockedPanel starts a second board of its own.
QJsonObject object(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QJsonArray page(const PanelBoard &b, int group)
{
    // Group g lists the ten slots 10(g-1)+1 to 10g: group 2 gives Labelhardid 11 to 20, and slot 7
    // is index 6 of group 1. A body that does not parse, or has no data field, yields an empty
    // array, so size checks fail instead of crashing.
    return object(b.get("/camera_manage/Getallocation?Group=" + std::to_string(group)).body).value("data").toArray();
}

void writeIni(const QString &file, const QString &group, const QVariantMap &values)
{
    // QSettings syncs to disk when it is destroyed, so the file is complete once writeIni returns;
    // each key is stored under group, and readers ask for group/key.
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(group);
    for (auto it = values.begin(); it != values.end(); ++it)
        s.setValue(it.key(), it.value());
}

QString liveSettings(const QString &root, const QString &app)
{
    return root + "/oem/.config/MyApp/" + app + ".conf";
}

// Slot 7 holds a labelled RS-485 camera.
void seedLabelledSerialSlot(const QString &root)
{
    QStringList labels;
    // Builds 101 entries, indices 0 to 100, all empty except index 7, which holds "7"; the
    // assignment test later reads indices 5 and 7 of this same list.
    for (int i = 0; i <= 100; ++i)
        labels << (i == 7 ? QStringLiteral("7") : QString());
    writeIni(liveSettings(root, "rcplabelgroup"), "rcplabelgroup", {{"rcplabelgroup", labels}});
    // The trailing space in the app name is part of the file name, and the table is read back
    // later with the same spelling. pagesOfAFreshBoard expects this slot to report CamProtocol 1
    // and CamID 2.
    writeIni(liveSettings(root, "ui label data "), "camdefaultid7",
             {{"viscatype", "485"}, {"RCPidint", 7}, {"camidint", 2}, {"cammodel", "Universal"}});
}

// Labelhardid 5 picks the slot. The numeric model, resolution and rate codes come back as
// Universal, 1080p and 25 fps in the slot's settings table.
const std::string kAssignSlot5 =
    R"({"CamIP":"%1","Labelhardid":5,"Label":-1,"CamID":1,"CamModel":4,"CamResolution":3,"CamFrameRate":2})";

std::string assignSlot5(const QString &ip)
{
    // The template holds a single %1, so arg replaces only the camera address.
    return QString::fromStdString(kAssignSlot5).arg(ip).toStdString();
}

}  // namespace

class TestSystemPanelApi : public QObject
{
    Q_OBJECT
    PanelBoard board;
    // Evaluated once per test object; the same address goes to the camera simulator and is
    // expected back from camera search and in slot 5.
    QString camIp = privateLoopbackAddress();

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(buildDir() + "/panel/VORELV2").isExecutable(), "VORELV2 is not built");
        // start gets seedLabelledSerialSlot to write slot 7's settings into the fresh board root;
        // on failure board.error() becomes the message.
        QVERIFY2(board.start(seedLabelledSerialSlot), qPrintable(board.error()));
        QVERIFY2(board.startCamsim(camIp), qPrintable(board.error()));
    }

    void versionAndPathsWithoutARoute()
    {
        const HttpReply v = board.get("/GetVersion");
        QCOMPARE(v.status, 200);
        QVERIFY(v.body.startsWith("V"));
        // Paths with no route still answer 200, but with an empty body.
        for (const char *path : {"/status", "/", "/web/index.html"}) {
            const HttpReply r = board.get(path);
            QCOMPARE(r.status, 200);
            QVERIFY2(r.body.isEmpty(), path);
        }
        // Unknown camera_manage subpaths answer "0", whereas a PUT and a POST whose body is not
        // JSON get an empty body.
        QCOMPARE(board.get("/camera_manage/").body, QByteArray("0"));
        QCOMPARE(board.get("/camera_manage/remove").body, QByteArray("0"));
        QVERIFY(board.request("PUT", "/network_settings", "{}").body.isEmpty());
        QVERIFY(board.post("/camera_manage/camallocate", "not json").body.isEmpty());
    }

    // An edited settings file decides the port and is never rewritten.
    void listenerSettingsFileKept()
    {
        QFile f(board.root() + "/home/web.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must still hold exactly the bytes the board wrote before start, so the program
        // read it without writing it back.
        QCOMPARE(f.readAll(), board.webIniWritten());
    }

    void pagesOfAFreshBoard()
    {
        const QJsonArray p2 = page(board, 2);
        QCOMPARE(p2.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const QJsonObject o = p2[i].toObject();
            QCOMPARE(o.value("Labelhardid").toInt(), 11 + i);
            // Every unassigned slot reports -1 for protocol, ID and model and -254 for Label.
            QCOMPARE(o.value("CamProtocol").toInt(), -1);
            QCOMPARE(o.value("CamID").toInt(), -1);
            QCOMPARE(o.value("Label").toInt(), -254);
            QCOMPARE(o.value("CamModel").toInt(), -1);
        }
        const QJsonObject slot7 = page(board, 1).at(6).toObject();
        // QJsonObject equality ignores key order, so only the set of keys and values has to match.
        QCOMPARE(slot7, object(R"({"CamIP":"","Labelhardid":7,"Label":7,"CamID":2,"CamModel":-1,"CamResolution":-1,"CamFrameRate":-1,"CamProtocol":1})"));
    }

    void cameraSearchFindsTheSimulatedCamera()
    {
        const HttpReply r = board.get("/camera_manage/camSearch");
        QCOMPARE(r.status, 200);
        const QJsonArray found = object(r.body).value("Searchresultlist").toArray();
        // Exactly one address must be found, and it must be the simulator's.
        QCOMPARE(found, QJsonArray{camIp});
    }

    void assignmentOnAnUnlockedPanel()
    {
        const HttpReply r = board.post("/camera_manage/camallocate", assignSlot5(camIp));
        // "1" means the assignment was accepted.
        QCOMPARE(r.body, QByteArray("1"));

        const QJsonObject slot5 = page(board, 1).at(4).toObject();
        // CamProtocol 0 here marks the network camera, while the serial slot 7 reports 1.
        QCOMPARE(slot5, object(QStringLiteral(R"({"CamIP":"%1","Labelhardid":5,"Label":-1,"CamID":1,"CamModel":4,"CamResolution":3,"CamFrameRate":2,"CamProtocol":0})")
                                   .arg(camIp).toUtf8()));
        QSettings table(liveSettings(board.root(), "ui label data "), QSettings::IniFormat);
        QCOMPARE(table.value("camdefaultid5/cammodel").toString(), QStringLiteral("Universal"));
        QCOMPARE(table.value("camdefaultid5/resolution").toString(), QStringLiteral("1080p"));
        QCOMPARE(table.value("camdefaultid5/framerate").toString(), QStringLiteral("25 fps"));
        QSettings labels(liveSettings(board.root(), "rcplabelgroup"), QSettings::IniFormat);
        // Slot 5's entry in the label list becomes "A" for Label -1, and slot 7's seeded "7" must
        // survive the rewrite.
        QCOMPARE(labels.value("rcplabelgroup/rcplabelgroup").toStringList().value(5), QStringLiteral("A"));
        QCOMPARE(labels.value("rcplabelgroup/rcplabelgroup").toStringList().value(7), QStringLiteral("7"));

        // The camera gets the chosen video format on its own address.
        EncoderState e;
        const QByteArray expected =
            encodeWebVideoFormat(e, QStringLiteral("Universal"), QStringLiteral("1080p"), QStringLiteral("25 fps")).bytes.toHex();
        QVERIFY(!expected.isEmpty());
        // The lambda is called anew on every retry, so the log is reread until a line shows those
        // bytes on a transport that names the camera address, for up to 3000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile f(board.framesLog());
                if (!f.open(QIODevice::ReadOnly))
                    return false;
                for (const QByteArray &line : f.readAll().split('\n')) {
                    const QJsonObject o = object(line);
                    if (o.value("hex").toString().toLatin1() == expected && o.value("transport").toString().contains(camIp))
                        return true;
                }
                return false;
            }(),
            3000);
    }

    void refusedAssignmentsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each row starts from a valid body aimed at slot 6, which no other slot assigns, and
        // breaks one field of it.
        const QByteArray valid = QByteArray::fromStdString(assignSlot5("127.0.0.1")).replace("\"Labelhardid\":5", "\"Labelhardid\":6");
        // replace edits in place, so each row copies valid first; otherwise the rows would pile up
        // on one buffer.
        QTest::newRow("model 5") << QByteArray(valid).replace("\"CamModel\":4", "\"CamModel\":5");
        QTest::newRow("format 7") << QByteArray(valid).replace("\"CamResolution\":3", "\"CamResolution\":7");
        QTest::newRow("rate -1") << QByteArray(valid).replace("\"CamFrameRate\":2", "\"CamFrameRate\":-1");
        QTest::newRow("label -27") << QByteArray(valid).replace("\"Label\":-1", "\"Label\":-27");
        // This row looks for the slot-6 text, so it works only because it starts from an untouched
        // copy of valid.
        QTest::newRow("slot 101") << QByteArray(valid).replace("\"Labelhardid\":6", "\"Labelhardid\":101");
    }
    void refusedAssignmentsChangeNothing()
    {
        QFETCH(QByteArray, body);
        const QJsonArray before = page(board, 1);
        QCOMPARE(board.post("/camera_manage/camallocate", body.toStdString()).body, QByteArray("0"));
        // A refused body must leave every entry of group 1 unchanged.
        QCOMPARE(page(board, 1), before);
        // By the paging rule, slot 101 would be in group 11; that group must still list its ten
        // entries.
        QCOMPARE(page(board, 11).size(), 10);
    }

    void labelledSerialSlotIsKept()
    {
        const QByteArray body = QByteArray::fromStdString(assignSlot5(camIp)).replace("\"Labelhardid\":5", "\"Labelhardid\":7");
        // Slot 7 already holds the labelled serial camera. Reply "4" refuses the assignment, and
        // the slot keeps CamProtocol 1.
        QCOMPARE(board.post("/camera_manage/camallocate", body.toStdString()).body, QByteArray("4"));
        QCOMPARE(page(board, 1).at(6).toObject().value("CamProtocol").toInt(), 1);
    }

    void twentyClientsAtOnce()
    {
        std::vector<std::future<HttpReply>> replies;
        for (int i = 0; i < 20; ++i) {
            // Twenty requests run at once on their own threads: even i fetch allocation page 1,
            // odd i fetch network settings.
            replies.push_back(std::async(std::launch::async, [this, i] {
                return i % 2 ? board.get("/network_settings") : board.get("/camera_manage/Getallocation?Group=1");
            }));
        }
        for (int i = 0; i < 20; ++i) {
            // get() blocks until that request's reply has arrived; the same parity decides which
            // checks apply.
            const HttpReply r = replies[size_t(i)].get();
            QCOMPARE(r.status, 200);
            const QJsonObject o = object(r.body);
            if (i % 2) {
                QCOMPARE(o.value("DevMACaddress").toString(), QStringLiteral("02:00:00:00:00:01"));
                QCOMPARE(o.value("DevIP").toString(), QStringLiteral("192.168.2.177"));
            } else {
                const QJsonArray data = o.value("data").toArray();
                QCOMPARE(data.size(), 10);
                // Slot 5 still holds the camera assigned earlier, and slot 7 keeps its label.
                QCOMPARE(data.at(4).toObject().value("CamIP").toString(), camIp);
                QCOMPARE(data.at(6).toObject().value("Label").toInt(), 7);
            }
        }
        // Still answering afterwards.
        QCOMPARE(board.get("/GetVersion").status, 200);
    }

    void networkSettings()
    {
        const QJsonObject fresh = object(board.get("/network_settings").body);
        QCOMPARE(fresh, object(R"({"DHCP":false,"DevIP":"192.168.2.177","DevNetmask":"255.255.255.0","DevGateway":"192.168.2.1","DevMACaddress":"02:00:00:00:00:01"})"));

        const QByteArray commandsBefore = board.boardCommands();
        // An octet of 400, a gateway carrying extra shell text and a MAC change are each refused
        // with "0".
        QCOMPARE(board.post("/network_settings", R"({"DHCP":false,"DevIP":"10.20.30.400","DevNetmask":"255.255.0.0","DevGateway":"10.20.0.1"})").body,
                 QByteArray("0"));
        QCOMPARE(board.post("/network_settings", R"({"DevGateway":"10.20.0.1 ; reboot"})").body, QByteArray("0"));
        QCOMPARE(board.post("/network_settings", R"({"DevMACaddress":"02:00:00:00:00:99"})").body, QByteArray("0"));
        // The refused posts must add no board command and change no reported setting.
        QCOMPARE(board.boardCommands(), commandsBefore);
        QCOMPARE(object(board.get("/network_settings").body), fresh);

        QCOMPARE(board.post("/network_settings", R"({"DHCP":false,"DevIP":"10.20.30.40","DevNetmask":"255.255.0.0","DevGateway":"10.20.0.1"})").body,
                 QByteArray("1"));
        // The command log only grows, so the bytes past the earlier length are just the ones this
        // accepted post caused.
        const QByteArray commands = board.boardCommands().mid(commandsBefore.size());
        QVERIFY2(commands.contains("ifconfig eth0 10.20.30.40 netmask 255.255.0.0"), commands.constData());
        QVERIFY2(commands.contains("route add default gw 10.20.0.1"), commands.constData());
        QCOMPARE(object(board.get("/network_settings").body).value("DevIP").toString(), QStringLiteral("10.20.30.40"));
        QSettings net(liveSettings(board.root(), "Networkdata"), QSettings::IniFormat);
        // The static address is also stored in the Networkdata file under networks/staticIP.
        QCOMPARE(net.value("networks/staticIP").toString(), QStringLiteral("10.20.30.40"));

        // DHCP on: the address in the same request is ignored.
        const int mark = board.boardCommands().size();
        QCOMPARE(board.post("/network_settings", R"({"DHCP":true,"DevIP":"10.9.9.9"})").body, QByteArray("1"));
        // Only the commands logged after mark are searched for the DHCP client.
        QVERIFY(board.boardCommands().mid(mark).contains("udhcpc"));
        QCOMPARE(object(board.get("/network_settings").body).value("DHCP").toBool(), true);

        // While DHCP is on an address alone is not taken: empty reply, nothing changes.
        const QByteArray afterDhcp = board.boardCommands();
        const HttpReply ignored = board.post("/network_settings", R"({"DevIP":"10.1.1.1"})");
        QCOMPARE(ignored.status, 200);
        QVERIFY(ignored.body.isEmpty());
        QCOMPARE(board.boardCommands(), afterDhcp);
        QSettings netAfter(liveSettings(board.root(), "Networkdata"), QSettings::IniFormat);
        // The stored static address stays the one from the accepted post.
        QCOMPARE(netAfter.value("networks/staticIP").toString(), QStringLiteral("10.20.30.40"));
        QCOMPARE(object(board.get("/network_settings").body).value("DHCP").toBool(), true);
    }

    void assignmentOnALockedPanel()
    {
        // A second board lives only for this slot, so the lock set here never reaches the shared
        // board.
        PanelBoard locked;
        QVERIFY2(locked.start([](const QString &root) {
            // Sets lockflag true and a lock code in the lock data group before the program starts.
            writeIni(liveSettings(root, "lockflagandcode"), "lock data", {{"lockflag", true}, {"lockcode", "1234"}});
        }),
                 qPrintable(locked.error()));
        QElapsedTimer t;
        t.start();
        QCOMPARE(locked.post("/camera_manage/camallocate", assignSlot5("127.0.0.1")).body, QByteArray("2"));
        // Along with reply "2", the refusal must take at least 190 ms.
        QVERIFY(t.elapsed() >= 190);
        QCOMPARE(page(locked, 1).at(4).toObject().value("CamProtocol").toInt(), -1);
        // The label file may not exist on this board at all; if it does, slot 5's entry must stay
        // empty.
        QVERIFY(!QFile::exists(liveSettings(locked.root(), "rcplabelgroup")) ||
                QSettings(liveSettings(locked.root(), "rcplabelgroup"), QSettings::IniFormat)
                    .value("rcplabelgroup/rcplabelgroup").toStringList().value(5).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSystemPanelApi)
#include "tst_system_panelapi.moc"
