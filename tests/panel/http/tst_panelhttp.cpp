// The panel API over real HTTP: listener settings file, the request handler
// and the UI-thread applier against a stand-in window, on a temporary board.
#include "apiexchangeapplier.h"
#include "globals.h"
#include "httpservice.h"
#include "protocoltype.h"
#include "ptzprotocol.h"
#include "requesthandler.h"
#include "settingsfiles.h"
#include "settingsnames.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <future>
#include <map>
#include <memory>

namespace names = settings::names;

namespace {

// Holds the outcome of one client call. status stays 0 when no response arrives, and ms is the
// client-side round trip, used to check the settle waits.
struct Reply {
    int status = 0;
    QByteArray body;
    qint64 ms = 0;
};

// Stand-in for the main window's side of the exchanges.
class FakeWindow : public ApiWindow
{
public:
    // These fields let tests set what the handler sees, such as the lock and the current slot, and
    // count the window calls it makes.
    bool locked = false;
    int current = 1;
    std::map<int, QString> captions;
    // Both lists hold 101 entries so slot numbers up to 100 index them directly; the saved flags
    // all start as "0".
    QStringList labels = QStringList(QVector<QString>(101).toList());
    QStringList saved = QStringList(QVector<QString>(101, QStringLiteral("0")).toList());
    int setupEnds = 0;
    int reassigned = 0;
    int networkApplied = 0;

    bool panelLocked() const override { return locked; }
    int currentSlot() const override { return current; }
    QString slotCaption(int slot) const override
    {
        auto it = captions.find(slot);
        return it == captions.end() ? QString() : it->second;
    }
    void setSlotCaption(int slot, const QString &text) override { captions[slot] = text; }
    QStringList &slotLabels() override { return labels; }
    QStringList &slotSavedFlags() override { return saved; }
    void endSetupModes() override { ++setupEnds; }
    void showReassignedCamera() override { ++reassigned; }
    void applyNetwork() override { ++networkApplied; }
};

// Reads one slot's group from the live slot-table settings as strings, so a test can compare what
// the API stored without going through the handler.
QJsonObject slotGroup(int slot)
{
    const auto s = settings::open(names::kLiveOrg, names::kSlotTableApp);
    s->beginGroup(QStringLiteral("camdefaultid%1").arg(slot));
    QJsonObject o;
    for (const QString &k : s->childKeys())
        o.insert(k, s->value(k).toString());
    return o;
}

}  // namespace

class TestPanelHttp : public QObject
{
    Q_OBJECT
public:
    // m_root is the temporary board root created in main; init and the settings test build their
    // paths under it.
    explicit TestPanelHttp(const QString &root) : m_root(root) {}

private:
    QString m_root;
    // These are rebuilt for each test by init and released by cleanup. The listener goes first, so
    // no request can reach an applier or handler that is already gone.
    std::unique_ptr<RequestHandler> handler;
    std::unique_ptr<FakeWindow> window;
    std::unique_ptr<ApiExchangeApplier> applier;
    std::unique_ptr<api::HttpListener> listener;

    // Runs the request on a thread of its own while this (the UI) thread keeps its event loop.
    std::future<Reply> start(const std::string &method, const std::string &path, const std::string &body = {})
    {
        // The port is read on this thread, and the lambda captures method, path, body and port by
        // value, so the task does not depend on the caller's arguments.
        const int port = listener->port();
        return std::async(std::launch::async, [=] {
            httplib::Client c("127.0.0.1", port);
            // The 30-second read timeout matches the polling limit in wait.
            c.set_read_timeout(30, 0);
            QElapsedTimer t;
            t.start();
            // Any method other than POST or PUT is sent as GET.
            httplib::Result r = method == "POST" ? c.Post(path.c_str(), body, "application/json")
                                : method == "PUT" ? c.Put(path.c_str(), body, "application/json")
                                                  : c.Get(path.c_str());
            Reply out;
            out.ms = t.elapsed();
            // A failed request leaves status 0 and an empty body for the test to check.
            if (r) {
                out.status = r->status;
                out.body = QByteArray::fromStdString(r->body);
            }
            return out;
        });
    }
    // Keeps this thread's event loop running while the request is in flight. The handler passes
    // work to this thread through the applier, so a blocked loop would leave requests unanswered.
    // Polling stops after 30 seconds, and get then blocks until the task ends.
    Reply wait(std::future<Reply> &f)
    {
        QElapsedTimer t;
        t.start();
        while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return f.get();
    }
    Reply call(const std::string &method, const std::string &path, const std::string &body = {})
    {
        auto f = start(method, path, body);
        return wait(f);
    }
    // Fetches one group's page of slots and returns only its data array.
    QJsonArray page(int group)
    {
        const Reply r = call("GET", "/camera_manage/Getallocation?Group=" + std::to_string(group));
        return QJsonDocument::fromJson(r.body).object().value("data").toArray();
    }

private slots:
    // Each test starts with no saved configuration under oem/.config, and with a new handler,
    // window, applier and listener. Port 0 lets the system choose a free port, which
    // listener->port() then reports.
    void init()
    {
        QDir(m_root + "/oem/.config").removeRecursively();
        handler = std::make_unique<RequestHandler>();
        window = std::make_unique<FakeWindow>();
        applier = std::make_unique<ApiExchangeApplier>(window.get());
        // Once connected, window work requested by the handler runs through the applier.
        // withoutTheWindowSideTheApiSaysSo shows that dropping the applier turns such requests
        // into 503.
        applier->connectTo(handler.get());
        api::HttpSettings s;
        s.port = 0;
        s.minThreads = 4;
        listener = std::make_unique<api::HttpListener>(s, handler.get());
        QVERIFY(listener->listening());
        QVERIFY(listener->port() > 0);
    }
    void cleanup()
    {
        listener.reset();
        applier.reset();
        handler.reset();
    }

    // When no file exists, loadHttpSettings writes every default and removes the .bak beside it.
    // An existing file is read unchanged, and keys it lacks, such as host here, take their
    // defaults.
    void settingsFileWrittenOnceWithLoopbackDefault()
    {
        const QString file = m_root + "/home/web.ini";
        QDir().mkpath(m_root + "/home");
        QFile::remove(file);
        QFile stale(m_root + "/home/web.ini.bak");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        const api::HttpSettings first = api::loadHttpSettings(file);
        QVERIFY(!QFile::exists(stale.fileName()));
        QCOMPARE(first.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(first.port, 1770);
        QSettings written(file, QSettings::IniFormat);
        written.beginGroup("web_config");
        const std::map<QString, QString> defaults{
            {"port", "1770"},          {"minThreads", "4"},         {"maxThreads", "100"},
            {"cleanupInterval", "60000"}, {"readTimeout", "60000"}, {"maxRequestSize", "16000"},
            {"maxMultiPartSize", "30000000"}, {"path", "/home/web"}, {"host", "127.0.0.1"}};
        for (const auto &[key, value] : defaults)
            QCOMPARE(written.value(key).toString(), value);

        // An edited file is read as it is and never rewritten.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[web_config]\nport=1881\nreadTimeout=5000\n");
        f.close();
        const api::HttpSettings edited = api::loadHttpSettings(file);
        QCOMPARE(edited.port, 1881);
        QCOMPARE(edited.readTimeout, 5000);
        QCOMPARE(edited.host, QStringLiteral("127.0.0.1"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[web_config]\nport=1881\nreadTimeout=5000\n"));
    }

    // Replies for an assignment to slot 5 are 1 when stored, 2 when the panel is locked and 0 for
    // an invalid body. They are 4 when slot 5 has both a caption and the 485 type. A captioned IP
    // slot or an uncaptioned 485 slot is overwritten.
    void assignmentOutcomes_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("caption");  // of slot 5 before
        QTest::addColumn<QString>("type");     // viscatype of slot 5 before
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        const QByteArray valid = R"({"CamIP":"127.0.0.9","Labelhardid":5,"Label":-1,"CamID":1,"CamModel":4,"CamResolution":3,"CamFrameRate":2})";
        QTest::newRow("unlocked") << false << "" << "" << valid << QByteArray("1");
        QTest::newRow("locked") << true << "" << "" << valid << QByteArray("2");
        QTest::newRow("labelled 485") << false << "7" << "485" << valid << QByteArray("4");
        QTest::newRow("unlabelled 485") << false << "" << "485" << valid << QByteArray("1");
        QTest::newRow("labelled ip") << false << "9" << "ip" << valid << QByteArray("1");
        QTest::newRow("model outside") << false << "" << "" << QByteArray(valid).replace("\"CamModel\":4", "\"CamModel\":5") << QByteArray("0");
        QTest::newRow("label below Z") << false << "" << "" << QByteArray(valid).replace("\"Label\":-1", "\"Label\":-27") << QByteArray("0");
        QTest::newRow("slot 0") << false << "" << "" << QByteArray(valid).replace("\"Labelhardid\":5", "\"Labelhardid\":0") << QByteArray("0");
    }
    void assignmentOutcomes()
    {
        QFETCH(bool, locked);
        QFETCH(QString, caption);
        QFETCH(QString, type);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        window->locked = locked;
        window->captions[5] = caption;
        // Only rows that name a type write a prior setup; RCPidint 7 lets a stored assignment show
        // that it resets this to -1.
        if (!type.isEmpty()) {
            settings::SlotSetup before;
            before.viscatype = type;
            before.RCPidint = 7;
            settings::saveSlotSetup(5, before);
        }
        // This snapshot lets refused cases prove that nothing in slot 5's group changed.
        const QJsonObject slotBefore = slotGroup(5);

        const Reply r = call("POST", "/camera_manage/camallocate", body.toStdString());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, reply);
        // Replies other than 0 arrive only after a settle wait of about 200 ms; invalid bodies are
        // answered at once.
        if (reply != "0")
            QVERIFY2(r.ms >= 190, "results are reported after the settle wait");

        // A stored assignment writes the choices as text: model 4 as Universal, resolution 3 as
        // 1080p and frame rate 2 as 25 fps. Label -1 becomes A, both on the caption and in the
        // saved labels, and setup modes end once.
        if (reply == "1") {
            const QJsonObject after = slotGroup(5);
            QCOMPARE(after.value("viscatype").toString(), QStringLiteral("ip"));
            QCOMPARE(after.value("ipstring").toString(), QStringLiteral("127.0.0.9"));
            QCOMPARE(after.value("cammodel").toString(), QStringLiteral("Universal"));
            QCOMPARE(after.value("resolution").toString(), QStringLiteral("1080p"));
            QCOMPARE(after.value("framerate").toString(), QStringLiteral("25 fps"));
            QCOMPARE(after.value("RCPidint").toString(), QStringLiteral("-1"));
            QCOMPARE(after.value("camidint").toString(), QStringLiteral("1"));
            QCOMPARE(window->captions[5], QStringLiteral("A"));
            QCOMPARE(settings::loadLabels().value(5), QStringLiteral("A"));
            QCOMPARE(window->setupEnds, 1);
            QCOMPARE(window->reassigned, 0);  // slot 5 is not on screen
        } else {
            QCOMPARE(slotGroup(5), slotBefore);
            QCOMPARE(window->captions[5], caption);
            // A refused assignment never creates the label file.
            QVERIFY(!QFile::exists(settings::filePath(names::kLiveOrg, names::kLabelApp)));
            QCOMPARE(window->setupEnds, 0);
        }
    }

    // When the assigned slot is the one on screen, the window is asked once to show the reassigned
    // camera, and label 12 appears as its decimal text.
    void currentSlotReassignedOnScreen()
    {
        window->current = 3;
        const Reply r = call("POST", "/camera_manage/camallocate",
                             R"({"CamIP":"127.0.0.8","Labelhardid":3,"Label":12,"CamID":2,"CamModel":0,"CamResolution":0,"CamFrameRate":0})");
        QCOMPARE(r.body, QByteArray("1"));
        QCOMPARE(window->reassigned, 1);
        QCOMPARE(window->captions[3], QStringLiteral("12"));
    }

    // With nothing saved, each group still lists ten placeholder entries, with protocol and CamID
    // -1 and label -254. Without a Group parameter the group is 0, so slot numbers run from -9 to
    // 0.
    void pageOfFreshBoardAndMissingGroup()
    {
        const QJsonArray p2 = page(2);
        QCOMPARE(p2.size(), 10);
        for (int i = 0; i < 10; ++i) {
            const QJsonObject o = p2[i].toObject();
            QCOMPARE(o.value("Labelhardid").toInt(), 11 + i);
            QCOMPARE(o.value("CamProtocol").toInt(), -1);
            QCOMPARE(o.value("CamID").toInt(), -1);
            QCOMPARE(o.value("Label").toInt(), -254);
        }
        const Reply none = call("GET", "/camera_manage/Getallocation");
        const QJsonArray p0 = QJsonDocument::fromJson(none.body).object().value("data").toArray();
        QCOMPARE(p0.size(), 10);
        QCOMPARE(p0.first().toObject().value("Labelhardid").toInt(), -9);
        QCOMPARE(p0.last().toObject().value("Labelhardid").toInt(), 0);
        QCOMPARE(p0.last().toObject().value("Label").toInt(), -254);
    }

    // A page query sent while an assignment waits its turn on the UI thread is
    // answered after it, and sees it.
    void exchangesTakeTurns()
    {
        auto assign = start("POST", "/camera_manage/camallocate",
                            R"({"CamIP":"127.0.0.7","Labelhardid":2,"Label":4,"CamID":3,"CamModel":1,"CamResolution":2,"CamFrameRate":5})");
        // The 50 ms pause lets the assignment reach the handler first, so the page query queues
        // behind it.
        QTest::qWait(50);
        auto query = start("GET", "/camera_manage/Getallocation?Group=1");
        const Reply q = wait(query);
        const Reply a = wait(assign);
        QCOMPARE(a.body, QByteArray("1"));
        // Slot 2 is the second entry of group 1. Its values show the query ran after the
        // assignment was stored, with protocol 0 for an IP slot.
        const QJsonObject slot2 = QJsonDocument::fromJson(q.body).object().value("data").toArray().at(1).toObject();
        QCOMPARE(slot2.value("CamIP").toString(), QStringLiteral("127.0.0.7"));
        QCOMPARE(slot2.value("Label").toInt(), 4);
        QCOMPARE(slot2.value("CamModel").toInt(), 1);
        QCOMPARE(slot2.value("CamFrameRate").toInt(), 5);
        QCOMPARE(slot2.value("CamProtocol").toInt(), 0);
    }

    // Twenty parallel clients alternate between network reads and the group 3 page. Meanwhile a 5
    // ms timer records the longest gap between its ticks on this thread, and a gap of 200 ms or
    // more means the UI thread stalled.
    void twentyClientsWhileTheUiKeepsTicking()
    {
        // Slot 21 is saved as an RS-485 slot, so group 3's first entry reports protocol 1, label
        // 21 and model -1.
        settings::SlotSetup s;
        s.viscatype = "485";
        s.RCPidint = 21;
        s.camidint = 4;
        settings::saveSlotSetup(21, s);
        QElapsedTimer since;
        since.start();
        qint64 last = 0, worstGap = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            worstGap = std::max(worstGap, since.elapsed() - last);
            last = since.elapsed();
        });
        tick.start(5);

        std::vector<std::future<Reply>> replies;
        for (int i = 0; i < 20; ++i)
            replies.push_back(i % 2 ? start("GET", "/network_settings") : start("GET", "/camera_manage/Getallocation?Group=3"));
        for (int i = 0; i < 20; ++i) {
            const Reply r = wait(replies[size_t(i)]);
            QCOMPARE(r.status, 200);
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            if (i % 2) {
                // The MAC is the one main writes into the eth0 address file under the board root.
                QCOMPARE(o.value("DevIP").toString(), QStringLiteral("192.168.2.177"));
                QCOMPARE(o.value("DevMACaddress").toString(), QStringLiteral("02:00:00:00:00:01"));
            } else {
                const QJsonObject first = o.value("data").toArray().at(0).toObject();
                QCOMPARE(first.value("Labelhardid").toInt(), 21);
                QCOMPARE(first.value("CamProtocol").toInt(), 1);
                QCOMPARE(first.value("Label").toInt(), 21);
                QCOMPARE(first.value("CamModel").toInt(), -1);
            }
        }
        tick.stop();
        QVERIFY2(worstGap < 200, qPrintable(QStringLiteral("UI thread stalled %1 ms").arg(worstGap)));
    }

    // An octet of 300 is refused with 0 and never reaches the window. A valid static body returns
    // 1 and applies once, and a following GET reports the new values with DHCP off.
    void networkPostHandsOverFields()
    {
        const Reply bad = call("POST", "/network_settings", R"({"DHCP":false,"DevIP":"10.0.0.300","DevNetmask":"255.0.0.0","DevGateway":"10.0.0.1"})");
        QCOMPARE(bad.body, QByteArray("0"));
        QCOMPARE(window->networkApplied, 0);
        const Reply ok = call("POST", "/network_settings", R"({"DHCP":false,"DevIP":"10.0.0.2","DevNetmask":"255.0.0.0","DevGateway":"10.0.0.1"})");
        QCOMPARE(ok.body, QByteArray("1"));
        QCOMPARE(window->networkApplied, 1);
        const QJsonObject now = QJsonDocument::fromJson(call("GET", "/network_settings").body).object();
        QCOMPARE(now.value("DevIP").toString(), QStringLiteral("10.0.0.2"));
        QCOMPARE(now.value("DevNetmask").toString(), QStringLiteral("255.0.0.0"));
        QCOMPARE(now.value("DevGateway").toString(), QStringLiteral("10.0.0.1"));
        QCOMPARE(now.value("DHCP").toBool(), false);
    }

    // Paths without a route get status 200 with an empty body, as do PUT on network_settings and
    // an allocation body that is not an object. An unknown camera_manage word gets 0.
    void pathsWithoutARoute()
    {
        for (const char *path : {"/status", "/", "/x/GetVersionx"}) {
            const Reply r = call("GET", path);
            QCOMPARE(r.status, 200);
            QVERIFY(r.body.isEmpty());
        }
        QCOMPARE(call("GET", "/camera_manage/").body, QByteArray("0"));
        QVERIFY(call("PUT", "/network_settings", "{}").body.isEmpty());
        QVERIFY(call("POST", "/camera_manage/camallocate", "[1]").body.isEmpty());
        QCOMPARE(call("GET", "/GetVersion").body, QByteArray("V1.5.15"));
    }

    // A port already taken leaves the API off; the program runs on.
    void portInUseIsReportedNotFatal()
    {
        api::HttpSettings s;
        s.port = listener->port();
        // A second listener on the taken port reports that it is not listening and gives port 0,
        // while the first listener keeps serving.
        api::HttpListener second(s, handler.get());
        QVERIFY(!second.listening());
        QCOMPARE(second.port(), 0);
        QCOMPARE(call("GET", "/GetVersion").status, 200);
    }

    // A 40000-byte body gets no response or an error status, and the listener still serves
    // requests afterwards.
    void oversizedRequestIsNotServed()
    {
        const std::string big(40000, 'x');
        const Reply r = call("POST", "/camera_manage/camallocate", "{\"CamIP\":\"" + big + "\"}");
        QVERIFY(r.status == 0 || r.status >= 400);
        QCOMPARE(call("GET", "/GetVersion").status, 200);
    }

    // A search from the API leaves the protocol of the camera on screen as it was.
    void searchKeepsTheCurrentProtocol()
    {
        // A protocol object is installed and the globals describe a connected VISCA camera. The
        // search takes at least 450 ms, finds nothing here, and must leave both globals as they
        // were.
        PTZProtocol protocol(nullptr, false);
        gPtzProtocol = &protocol;
        gCurrentProtocol = PROTOCOL_VISCA;
        gCurrenConnectStatus = CONNECT_CONNECTED;
        const Reply r = call("GET", "/camera_manage/camSearch");
        // The global is cleared straight away because protocol lives only until this function
        // returns.
        gPtzProtocol = nullptr;
        QCOMPARE(r.body, QByteArray(R"({"Searchresultlist":[]})"));
        QVERIFY(r.ms >= 450);
        QCOMPARE(gCurrentProtocol.load(), int(PROTOCOL_VISCA));
        QCOMPARE(gCurrenConnectStatus.load(), int(CONNECT_CONNECTED));
    }

    // Once the applier is gone, requests that need the window answer 503, while GetVersion still
    // answers 200.
    void withoutTheWindowSideTheApiSaysSo()
    {
        applier.reset();
        QCOMPARE(call("GET", "/camera_manage/Getallocation?Group=1").status, 503);
        QCOMPARE(call("GET", "/GetVersion").status, 200);
    }
};

// Points the board root at a temporary directory and writes an eth0 address file there, before the
// application and globals start. It returns 1 if that file cannot be written.
int main(int argc, char **argv)
{
    // The directory and everything in it are removed when root goes out of scope, after qExec
    // returns.
    QTemporaryDir root;
    qputenv("VOREL_BOARD_ROOT", root.path().toLocal8Bit());
    QDir().mkpath(root.path() + "/sys/class/net/eth0");
    QFile mac(root.path() + "/sys/class/net/eth0/address");
    if (!mac.open(QIODevice::WriteOnly))
        return 1;
    mac.write("02:00:00:00:00:01\n");
    mac.close();
    QCoreApplication app(argc, argv);
    initGlobals();
    TestPanelHttp t(root.path());
    return QTest::qExec(&t, argc, argv);
}
#include "tst_panelhttp.moc"
