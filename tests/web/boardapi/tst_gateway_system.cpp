// /board/... through the real service to a stand-in of the panel API on 127.0.0.1:1770.
#include "settings.h"
#include "../selfupgrade/webservice_process.h"

#include <gtest/gtest.h>

using namespace webtest;

namespace {

constexpr int kPort = 8080; // inside this test's own network namespace
// Set once in main, before any test runs. A non-empty value makes every test skip in SetUp.
std::string g_skipReason;

// Unlike the forwarder test's panel, this one binds the fixed kPanelPort, because the service
// under test is set up to forward there.
struct PanelStandIn
{
    httplib::Server server;
    std::thread thread;
    std::mutex mutex;
    std::vector<httplib::Request> seen;

    // Returns false when kPanelPort cannot be bound, for example while another server still holds
    // it.
    bool start()
    {
        auto record = [this](const httplib::Request &req) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(req);
        };
        server.Get("/network_settings", [record](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_header("X-Panel", "1");
            res.set_content(R"({"dhcp":false,"ip":"192.168.1.20"})", "application/json");
        });
        server.Post("/network_settings", [record](const httplib::Request &req, httplib::Response &res) {
            record(req);
            // Replies "1" only for this exact body, so the test proves the POST body arrived
            // unchanged.
            res.set_content(req.body == R"({"ip":"10.0.0.2"})" ? "1" : "0", "text/plain");
        });
        server.Get("/camera_manage/Getallocation", [record](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.status = 202;
            // Status 202 and the echoed Group value let the test see both the status and the query
            // pass through the service.
            res.set_content("[\"group " + req.get_param_value("Group") + "\"]", "application/json");
        });
        if (!server.bind_to_port("127.0.0.1", kPanelPort))
            return false;
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    }
    // The joinable() check lets stop() run twice, once from the test and once from the destructor,
    // without stopping or joining again.
    void stop()
    {
        if (thread.joinable()) {
            server.stop();
            thread.join();
        }
    }
    ~PanelStandIn() { stop(); }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
    // back() needs at least one recorded request, so callers check count() first.
    httplib::Request last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.back();
    }
};

nlohmann::json messageOf(const httplib::Result &res)
{
    // Parsing with exceptions turned off yields a discarded value on bad JSON. That case, and a
    // body with no "message" key, both give a null json. res must be non-null, which callers
    // assert first.
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j.value("message", nlohmann::json());
}

class GatewaySystem : public ::testing::Test
{
protected:
    // The order is: skip check, panel listening, settings written under root.home(), service
    // started, idcode seen within 20 s, and finally a login whose token the tests send.
    void SetUp() override
    {
        if (!g_skipReason.empty())
            GTEST_SKIP() << g_skipReason;
        ASSERT_TRUE(panel.start());
        writeSettings(root.home(), "vorelv3-web", web::kDefaultPackageKey);
        service = std::make_unique<WebService>(webBinary(), root.home(), root.tmp(), kPort);
        ASSERT_TRUE(service->start(root.path() + "/service.log"));
        ASSERT_FALSE(waitForIdcode(kPort, std::chrono::seconds(20)).empty());
        token = login(kPort);
        ASSERT_FALSE(token.empty());
    }
    // service is null when SetUp skipped or failed before creating it.
    void TearDown() override
    {
        if (service)
            service->stop();
    }

    // Members are destroyed in reverse: client, token, service, panel, root. The service is
    // stopped before the panel, and the temporary tree is removed last.
    TempRoot root;
    PanelStandIn panel;
    std::unique_ptr<WebService> service;
    std::string token;
    httplib::Client client{"127.0.0.1", kPort};
};

} // namespace

TEST_F(GatewaySystem, ForwardsWithTokenAndReturnsThePanelReplyAsIs)
{
    // X-Trace is an arbitrary header, there to show that headers other than Authorization are
    // forwarded too.
    auto res = client.Get("/board/network_settings", {{"Authorization", token}, {"X-Trace", "t1"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"dhcp":false,"ip":"192.168.1.20"})");
    EXPECT_EQ(res->get_header_value("X-Panel"), "1");
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    ASSERT_EQ(panel.count(), 1u);
    EXPECT_EQ(panel.last().path, "/network_settings");
    EXPECT_EQ(panel.last().get_header_value("Authorization"), token);
    EXPECT_EQ(panel.last().get_header_value("X-Trace"), "t1");

    res = client.Get("/board/camera_manage/Getallocation?Group=3", {{"Authorization", token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 202);
    EXPECT_EQ(res->body, R"(["group 3"])");
    EXPECT_EQ(panel.last().get_param_value("Group"), "3");

    res = client.Post("/board/network_settings", {{"Authorization", token}}, R"({"ip":"10.0.0.2"})",
                      "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "1");

    // A path the panel does not know: its own 404 comes back.
    res = client.Get("/board/nothing", {{"Authorization", token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    // Three, not four: no route matches /nothing, so no handler ran and record was never called
    // for it.
    EXPECT_EQ(panel.count(), 3u);
}

TEST_F(GatewaySystem, NoValidTokenIsRefusedAndNothingForwarded)
{
    // Requests with no Authorization header, with a "Bearer " prefix before the valid token, and
    // with the token plus one extra character are all refused with 401, for GET and POST alike.
    struct Case
    {
        httplib::Headers headers;
        const char *message;
    } cases[] = {
        {{}, "missing or malformed jwt"},
        {{{"Authorization", "Bearer " + token}}, "invalid or expired jwt"},
        {{{"Authorization", token + "x"}}, "invalid or expired jwt"},
    };
    for (const auto &c : cases) {
        auto res = client.Get("/board/network_settings", c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(messageOf(res), c.message);
        res = client.Post("/board/network_settings", c.headers, "{}", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
    }
    EXPECT_EQ(panel.count(), 0u);
}

TEST_F(GatewaySystem, PanelDownGivesServiceInterruption)
{
    // With the panel stopped, the service's forward fails and it answers 500 with "Service
    // Interruption".
    panel.stop();
    auto res = client.Get("/board/network_settings", {{"Authorization", token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(messageOf(res), "Service Interruption");
    // And it recovers once the panel program is back.
    PanelStandIn again;
    // The new server binds the same kPanelPort. The service then answers 200 without being
    // restarted.
    ASSERT_TRUE(again.start());
    res = client.Get("/board/network_settings", {{"Authorization", token}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // This runs after gtest has parsed its flags and before any test. A non-empty reason skips all
    // tests.
    g_skipReason = enterPrivateNetwork();
    return RUN_ALL_TESTS();
}
