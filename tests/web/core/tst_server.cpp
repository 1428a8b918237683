// The server in-process: module routes, reply helpers, static files, panic recovery, stop tasks.
#include "config.h"
#include "log.h"
#include "response.h"
#include "server.h"

#include "freeport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <stdexcept>
#include <thread>

using nlohmann::json;

namespace {

// Starts one in-process server for the whole suite on a free loopback port. A static file provider
// serves two fixed bodies, and a route registrar adds four test routes. The tests then check that
// static files are served before routes, that a throwing handler is recovered, that a reply can be
// sent later from another thread, how preflight requests are handled and what the request log
// holds. Setup and teardown are static, so every test shares one server thread and one set of stop
// tasks. The last test stops the server itself, so TearDownTestSuite then finds the thread no
// longer joinable and does nothing.
constexpr std::string_view kIndex = "<html>app</html>";
constexpr std::string_view kScript = "console.log(1)";

// Filled by the two stop tasks when the server stops. StopRunsTasksInOrder reads it only after
// joining the server thread, which is why no lock guards it.
std::vector<std::string> g_stopOrder;

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        port_ = testutil::freeLoopbackPort();
        web::setConfig(web::Config{});
        // "/" and "/index.html" map to the same body. Any other path returns nullopt, which the
        // first test shows ends in the router's JSON 404.
        web::setStaticFileProvider([](std::string_view path) -> std::optional<web::StaticFile> {
            if (path == "/" || path == "/index.html")
                return web::StaticFile{"text/html; charset=utf-8", kIndex};
            if (path == "/assets/a.js")
                return web::StaticFile{"text/javascript", kScript};
            return std::nullopt;
        });
        web::addRouteRegistrar([](web::Router& r) {
            // Throws on every call, so the suite can check that the server turns the exception
            // into a 500 and keeps serving.
            r.http_get("/boom", [](const web::RequestHandle&, auto) -> restinio::request_handling_status_t {
                throw std::runtime_error("handler bug");
            });
            r.http_post("/fail", [](const web::RequestHandle& req, auto) {
                return web::sendResponse(req, web::Response::fail(400, "Login fail"));
            });
            // The request handle and a std::string copy of the parameter are moved into a detached
            // thread, which answers after the handler has already returned request_accepted. The
            // 50 ms sleep puts the reply well after that return.
            r.http_get("/later/:n", [](const web::RequestHandle& req, web::RouteParams params) {
                // Answered from another thread after the handler returned.
                std::thread([req, n = std::string(params["n"])] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    web::sendResponse(req, web::Response::ok({{"n", n}}));
                }).detach();
                return restinio::request_accepted();
            });
            r.http_get("/peer", [](const web::RequestHandle& req, auto) {
                return web::sendText(req, 200, web::peerAddress(req));
            });
        });
        // Registered first then second; the last test expects them to run in that same order.
        web::addStopTask([] { g_stopOrder.push_back("first"); });
        web::addStopTask([] { g_stopOrder.push_back("second"); });
        thread_ = std::thread([] { web::runServer(web::ServerOptions{port_, 2}); });
        // Polls /version up to 200 times at 20 ms intervals, about four seconds in all. If the
        // server never answers, setup returns anyway and the tests fail on their own requests.
        for (int i = 0; i < 200; ++i) {
            if (client().Get("/version"))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    static void TearDownTestSuite()
    {
        if (thread_.joinable()) {
            web::requestStop();
            thread_.join();
        }
    }
    // A fresh client per call. The 5 s read timeout covers the delayed /later reply.
    static httplib::Client client()
    {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(std::chrono::seconds(5));
        return c;
    }
    static int port_;
    static std::thread thread_;
};
int ServerTest::port_ = 0;
std::thread ServerTest::thread_;

} // namespace

TEST_F(ServerTest, EmbeddedFilesFirstThenRoutes)
{
    struct Case {
        const char* path;
        int status;
        std::string body;
    };
    // A query string does not affect static lookup, so "/index.html?x=1" still yields the index
    // body. A missing asset and a path the provider does not know both fall through to the 404
    // JSON body with its trailing newline. Every reply, static or not, carries X-Frame-Options.
    const Case cases[] = {
        {"/", 200, std::string(kIndex)},
        {"/index.html?x=1", 200, std::string(kIndex)},
        {"/assets/a.js", 200, std::string(kScript)},
        {"/assets/missing.js", 404, R"({"message":"Not Found"})" "\n"},
        {"/swagger/index.html", 404, R"({"message":"Not Found"})" "\n"},
    };
    for (const auto& c : cases) {
        auto r = client().Get(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->status, c.status) << c.path;
        EXPECT_EQ(r->body, c.body) << c.path;
        EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN") << c.path;
    }
    EXPECT_EQ(client().Get("/assets/a.js")->get_header_value("Content-Type"), "text/javascript");
}

TEST_F(ServerTest, HandlerFailureIsRecoveredWith500)
{
    // Three throws in a row, followed by a normal /version, show that a failed handler leaves the
    // server usable.
    for (int i = 0; i < 3; ++i) {
        auto r = client().Get("/boom");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 500);
        EXPECT_EQ(json::parse(r->body), json({{"message", "Internal Server Error"}}));
    }
    EXPECT_EQ(client().Get("/version")->status, 200);
}

TEST_F(ServerTest, EnvelopeRepliesNowAndLater)
{
    auto r = client().Post("/fail", "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(json::parse(r->body), json({{"message", "Login fail"}}));

    // /later/7 is answered after 50 ms from the detached thread. The route parameter comes back as
    // a string inside data.
    r = client().Get("/later/7");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(json::parse(r->body), json({{"data", {{"n", "7"}}}, {"message", "OK"}}));
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");

    // peerAddress reports the caller's loopback address as plain text.
    EXPECT_EQ(client().Get("/peer")->body, "127.0.0.1");
}

TEST_F(ServerTest, CrossOriginOnlyForVersionOutsideDevelopmentMode)
{
    // A preflight for /version gets 204 with permissive CORS headers that echo the requested
    // header. The same preflight for /fail gets 404 with none of them.
    httplib::Headers preflight = {{"Origin", "http://elsewhere.test"}, {"Access-Control-Request-Method", "GET"},
                                  {"Access-Control-Request-Headers", "authorization"}};
    auto r = client().Options("/version", preflight);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET,HEAD,PUT,PATCH,POST,DELETE");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "authorization");

    r = client().Options("/fail", preflight);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_FALSE(r->has_header("Access-Control-Allow-Origin"));
}

// Runs last (gtest keeps file order): the stop channel and the stop tasks.
TEST_F(ServerTest, RequestLogLeavesOutTheQuery)
{
    // Tokens travel in the query of some routes; the request log must not carry them.
    web::initLogger(true, "");
    // Capture starts after initLogger, so the log line for this request lands in the captured
    // stdout.
    testing::internal::CaptureStdout();
    auto r = client().Post("/fail?token=secret-token-value", "", "application/json");
    ASSERT_TRUE(r);
    // Gives the request log line time to be written, then flushes it before the capture is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    web::flushLog();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("/fail"), std::string::npos) << out;
    EXPECT_EQ(out.find("secret-token-value"), std::string::npos) << out;
}

TEST_F(ServerTest, StopRunsTasksInOrder)
{
    // Stops the shared server from inside a test. The stop tasks have run by the time the server
    // thread is joined, so g_stopOrder is complete after join.
    web::requestStop();
    web::requestStop(); // one pending request at most; the second is dropped
    thread_.join();
    EXPECT_EQ(g_stopOrder, (std::vector<std::string>{"first", "second"}));
    // With the server gone, the connection is refused and Get returns a null result.
    EXPECT_FALSE(client().Get("/version"));
}
