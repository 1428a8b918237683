#include "boardforwarder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

using namespace web::boardapi;

TEST(BoardRewrite, KeepsPathAfterPrefixAndQuery)
{
    struct Case
    {
        const char *in;
        std::optional<std::string> out;
    } cases[] = {
        {"/board/camera_manage/camSearch", "/camera_manage/camSearch"},
        {"/board/camera_manage/Getallocation?Group=3", "/camera_manage/Getallocation?Group=3"},
        {"/board/GetVersion?a=1+2&b=%20", "/GetVersion?a=1+2&b=%20"},
        {"/board/", "/"},
        {"/boardx/y", std::nullopt},
        {"/board", std::nullopt},
        {"/user/board/x", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rewriteBoardTarget(c.in), c.out) << c.in;
}

TEST(BoardTarget, ParsesHostAndPort)
{
    auto ep = parseTargetUrl("http://127.0.0.1:1770");
    ASSERT_TRUE(ep);
    EXPECT_EQ(ep->host, "127.0.0.1");
    EXPECT_EQ(ep->port, 1770);
    EXPECT_FALSE(parseTargetUrl("http://127.0.0.1"));
    EXPECT_FALSE(parseTargetUrl("http://127.0.0.1:99999"));
    EXPECT_FALSE(parseTargetUrl("http://127.0.0.1:17x0"));
}

namespace {

// A stand-in for the panel API that records what reaches it.
struct PanelStandIn
{
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    httplib::Request last;
    int hits = 0;

    PanelStandIn()
    {
        server.Get("/GetVersion", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_header("X-Panel", "yes");
            res.set_content(R"({"version":"1.2.3"})", "application/json");
        });
        server.Post(R"(/camera_manage/(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.status = 201;
            res.set_content("echo:" + req.body, "text/plain");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~PanelStandIn()
    {
        server.stop();
        thread.join();
    }
    void record(const httplib::Request &req)
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = req;
        ++hits;
    }
};

// A loopback port with nobody listening on it.
int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

TEST(Forwarder, PassesMethodQueryHeadersBodyAndReturnsReplyAsIs)
{
    PanelStandIn panel;
    BoardForwarder fwd({"127.0.0.1", panel.port}, 2);

    ProxyRequest get;
    get.method = "GET";
    get.target = "/GetVersion?Group=3&x=a+b";
    get.headers = {{"Authorization", "tok"}, {"X-Custom", "v1"}, {"Connection", "close"}};
    get.peer = "127.0.0.1";
    std::promise<ProxyReply> p;
    fwd.forward(get, [&](ProxyReply r) { p.set_value(std::move(r)); });
    ProxyReply r = p.get_future().get();
    ASSERT_TRUE(r.delivered) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, R"({"version":"1.2.3"})");
    bool sawPanelHeader = false;
    for (const auto &[n, v] : r.headers)
        sawPanelHeader |= n == "X-Panel" && v == "yes";
    EXPECT_TRUE(sawPanelHeader);
    {
        std::lock_guard<std::mutex> lock(panel.mutex);
        EXPECT_EQ(panel.last.get_param_value("Group"), "3");
        EXPECT_EQ(panel.last.get_param_value("x"), "a b");
        EXPECT_EQ(panel.last.get_header_value("Authorization"), "tok");
        EXPECT_EQ(panel.last.get_header_value("X-Custom"), "v1");
        EXPECT_EQ(panel.last.get_header_value("X-Forwarded-For"), "127.0.0.1");
    }

    ProxyRequest post;
    post.method = "POST";
    post.target = "/camera_manage/camallocate";
    post.headers = {{"Content-Type", "application/json"}};
    post.body = R"({"slot":1})";
    ProxyReply pr = fwd.forwardNow(post);
    ASSERT_TRUE(pr.delivered);
    EXPECT_EQ(pr.status, 201);
    EXPECT_EQ(pr.body, R"(echo:{"slot":1})");

    // Unknown path: the panel's own 404 comes back, not one of ours.
    ProxyRequest missing;
    missing.method = "GET";
    missing.target = "/nothing";
    ProxyReply mr = fwd.forwardNow(missing);
    ASSERT_TRUE(mr.delivered);
    EXPECT_EQ(mr.status, 404);
}

TEST(Forwarder, InlineExchangesAreBounded)
{
    PanelStandIn panel;
    ProxyRequest get;
    get.method = "GET";
    get.target = "/GetVersion";
    BoardForwarder none({"127.0.0.1", panel.port}, 1, 0);
    EXPECT_FALSE(none.tryForwardHere(get).has_value());

    BoardForwarder one({"127.0.0.1", panel.port}, 1, 1);
    for (int i = 0; i < 3; ++i) { // the thread's kept-open connection is reused
        auto r = one.tryForwardHere(get);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->status, 200);
    }
    EXPECT_EQ(panel.hits, 3);
}

TEST(Forwarder, DeadTargetIsNotDelivered)
{
    BoardForwarder fwd({"127.0.0.1", freePort()}, 1);
    ProxyRequest get;
    get.method = "GET";
    get.target = "/GetVersion";
    std::promise<ProxyReply> p;
    fwd.forward(get, [&](ProxyReply r) { p.set_value(std::move(r)); });
    ProxyReply r = p.get_future().get();
    EXPECT_FALSE(r.delivered);
    EXPECT_FALSE(r.error.empty());
}
