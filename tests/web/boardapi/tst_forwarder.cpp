/*
 * Tests the "/board" target rewrite, the parsing of target URLs, and BoardForwarder::forward
 * against two local panel servers. PanelStandIn is an httplib server on a loopback port picked by
 * the OS; it records each request and the client port it came from, so a test can count
 * connections. RawPanel is a plain socket server whose Mode makes it close or go quiet at chosen
 * points. Loop runs an asio io_context on its own thread, and call() blocks the test until
 * forward's callback has run there. Each test declares the panel, then the loop, then the
 * forwarder, so they are destroyed in reverse: forwarder, loop, panel.
 */
#include "boardforwarder.h"

#include <asio.hpp>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <poll.h>
#include <set>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

using namespace web::boardapi;

// Only a leading "/board/" is stripped, and the query is copied byte for byte. For example,
// "/board/GetVersion?a=1+2&b=%20" loses its first six characters and becomes
// "/GetVersion?a=1+2&b=%20", with "+" and "%20" left undecoded. "/board/" alone maps to "/".
TEST(BoardRewrite, KeepsPathAfterPrefixAndQuery)
{
    struct Case
    {
        const char *in;
        // std::nullopt means rewriteBoardTarget must refuse the path: "/board" with no slash after
        // it, "/boardx" and a "/board" that is not at the start.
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
    // Streaming c.in into the failure message names which input broke.
    for (const auto &c : cases)
        EXPECT_EQ(rewriteBoardTarget(c.in), c.out) << c.in;
}

// A port is required and must be all digits within the TCP range, so 99999 (above 65535) and
// "17x0" are refused like a URL with no port.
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
    // A copy of the most recent request, read by the test under mutex.
    httplib::Request last;
    int hits = 0;
    // The size of this set is the number of distinct connections the forwarder used, because each
    // connection has its own local port.
    std::set<int> ports; // the forwarder's connections, by their local port

    // Routes are registered before binding. The constructor waits for is_running(), so the first
    // forward cannot reach a port that has no listener yet.
    PanelStandIn()
    {
        // The X-Panel header lets a test check that headers in the panel's reply are copied back
        // unchanged.
        server.Get("/GetVersion", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_header("X-Panel", "yes");
            res.set_content(R"({"version":"1.2.3"})", "application/json");
        });
        // \w+ matches any single path segment, so "camallocate" and "echo" both reach this echo
        // handler. Status 201 tells this reply apart from a default 200.
        server.Post(R"(/camera_manage/(\w+))", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.status = 201;
            res.set_content("echo:" + req.body, "text/plain");
        });
        // Binding to any port returns the port the OS chose, which the forwarder is then pointed
        // at.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop() must come before join(), or listen_after_bind would never return and the join would
    // block.
    ~PanelStandIn()
    {
        server.stop();
        thread.join();
    }
    // httplib runs handlers on its own worker threads while the test reads these fields, so every
    // write is made under the mutex.
    void record(const httplib::Request &req)
    {
        std::lock_guard<std::mutex> lock(mutex);
        last = req;
        ++hits;
        ports.insert(req.remote_port);
    }
};

// The event loop the forwarder runs on, as the server's threads run it in the service.
struct Loop
{
    asio::io_context io;
    // The work guard keeps io.run() from returning while no work is queued, so the thread stays
    // alive between forwards.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    // Members are initialised in declaration order, so io and work exist before this thread starts
    // running the loop.
    std::thread thread{[this] { io.run(); }};
    // The guard is dropped and the loop stopped before join(); otherwise run() would never return.
    ~Loop()
    {
        work.reset();
        io.stop();
        thread.join();
    }
};

// Forwards one request and waits for its reply. The promise sits in a shared_ptr so the lambda
// stays copyable, since a promise cannot be copied. If the callback never runs, f.get() never
// returns.
ProxyReply call(BoardForwarder &fwd, ProxyRequest r)
{
    auto p = std::make_shared<std::promise<ProxyReply>>();
    auto f = p->get_future();
    fwd.forward(std::move(r), [p](ProxyReply reply) { p->set_value(std::move(reply)); });
    return f.get();
}

// A bare GET of /GetVersion with no headers or body, which both panel kinds answer.
ProxyRequest getVersion()
{
    ProxyRequest r;
    r.method = "GET";
    r.target = "/GetVersion";
    return r;
}

// A panel API that misbehaves on purpose, one connection at a time.
struct RawPanel
{
    enum class Mode {
        CloseAfterReply,    // answers, then closes the kept-open connection while it is idle
        CloseOnNextRequest, // answers the first request; closes without a word on the next one
        CloseUnanswered,    // closes every connection without answering
        Silent,             // reads the request and never answers
    };

    // The address is zeroed, so port 0 is bound and the OS picks the port; getsockname reads the
    // chosen number back in network byte order.
    explicit RawPanel(Mode m) : mode(m)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this] { serve(); });
    }
    // stop is checked by readable() every 20 ms, so serve() ends within about one poll slice. The
    // thread is joined before the listening socket is closed.
    ~RawPanel()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }

    // Waits in 20 ms poll slices and re-checks stop between them. It returns true on any poll
    // event, which includes the peer closing, and returns false only once stop is set.
    bool readable(int s)
    {
        pollfd p{s, POLLIN, 0};
        while (!stop)
            if (::poll(&p, 1, 20) > 0)
                return true;
        return false;
    }
    // One request head (the tests send no bodies); false when the peer closed.
    bool readRequest(int c)
    {
        // Collects bytes until the blank line that ends the head. Anything after it in the same
        // read is dropped.
        std::string in;
        char buf[4096];
        while (in.find("\r\n\r\n") == std::string::npos) {
            if (!readable(c))
                return false;
            const auto n = ::recv(c, buf, sizeof buf, 0);
            // recv returns 0 when the peer has closed, so an incomplete head is not counted in
            // requests.
            if (n <= 0)
                return false;
            in.append(buf, static_cast<size_t>(n));
        }
        ++requests;
        return true;
    }
    // Serves one connection at a time. accept is called only after poll reports the listening
    // socket readable, so the destructor is never stuck in accept.
    void serve()
    {
        while (readable(fd)) {
            const int c = ::accept(fd, nullptr, nullptr);
            // Counted at accept, before any reading, so a connection closed without an answer
            // still counts.
            ++connections;
            if (readRequest(c)) {
                // Waits until the forwarder closes its end after its own timeout, or until the
                // test ends.
                if (mode == Mode::Silent) {
                    readable(c); // until the forwarder gives up or the test ends
                } else if (mode != Mode::CloseUnanswered) {
                    // The body holds the accept count: the second connection answers "reply 2", so
                    // a test can tell which connection served a reply.
                    const std::string body = "reply " + std::to_string(connections.load());
                    const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                        + std::to_string(body.size()) + "\r\n\r\n" + body;
                    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of
                    // raising SIGPIPE, which would end the test process.
                    [[maybe_unused]] auto n = ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
                    // In CloseOnNextRequest mode, the server waits for a second request on the
                    // same connection and then closes without answering. CloseAfterReply falls
                    // through and closes at once.
                    if (mode == Mode::CloseOnNextRequest)
                        readRequest(c);
                }
            }
            ::close(c);
        }
    }

    Mode mode;
    int fd = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    // These are atomic because serve() updates them while the test thread reads them.
    std::atomic<int> connections{0}, requests{0};
    std::thread thread;
};

// A loopback port with nobody listening on it.
int freePort()
{
    // Binding port 0 and closing again leaves a port with no listener, so a connect to it is
    // refused.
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

// Covers a GET with a query and headers, a POST with a body, and an unknown path, all through one
// forwarder.
TEST(Forwarder, PassesMethodQueryHeadersBodyAndReturnsReplyAsIs)
{
    PanelStandIn panel;
    Loop loop;
    BoardForwarder fwd(loop.io, {"127.0.0.1", panel.port});

    ProxyRequest get;
    get.method = "GET";
    // httplib on the panel side decodes "a+b" to "a b" (checked below), which shows the forwarder
    // passed the raw query on untouched.
    get.target = "/GetVersion?Group=3&x=a+b";
    get.headers = {{"Authorization", "tok"}, {"X-Custom", "v1"}, {"Connection", "close"}};
    get.peer = "127.0.0.1";
    ProxyReply r = call(fwd, get);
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
        // The forwarder adds X-Forwarded-For from ProxyRequest::peer.
        EXPECT_EQ(panel.last.get_header_value("X-Forwarded-For"), "127.0.0.1");
    }

    ProxyRequest post;
    post.method = "POST";
    post.target = "/camera_manage/camallocate";
    post.headers = {{"Content-Type", "application/json"}};
    post.body = R"({"slot":1})";
    ProxyReply pr = call(fwd, post);
    ASSERT_TRUE(pr.delivered) << pr.error;
    EXPECT_EQ(pr.status, 201);
    EXPECT_EQ(pr.body, R"(echo:{"slot":1})");

    // Unknown path: the panel's own 404 comes back, not one of ours.
    ProxyRequest missing = getVersion();
    missing.target = "/nothing";
    ProxyReply mr = call(fwd, missing);
    ASSERT_TRUE(mr.delivered);
    // The 404 comes from httplib finding no route. delivered stays true because a reply did arrive
    // from the panel.
    EXPECT_EQ(mr.status, 404);
}

TEST(Forwarder, RequestsShareKeptOpenConnectionsAndWaitForAFreeOne)
{
    PanelStandIn panel;
    Loop loop;
    ForwardLimits one;
    // With maxConnections set to 1, every request must go over the same connection or wait for it.
    one.maxConnections = 1;
    BoardForwarder fwd(loop.io, {"127.0.0.1", panel.port}, one);

    // Several bodies of some size at once: they queue for the one connection and each comes back whole.
    std::vector<std::string> bodies;
    // Each body is 3 << 20 = 3,145,728 copies of one letter plus that letter again, so 3,145,729
    // bytes, large enough to need many reads and writes.
    for (char c : {'a', 'b', 'c'})
        bodies.push_back(std::string(3 << 20, c) + c);
    std::vector<std::future<ProxyReply>> replies;
    for (const auto &b : bodies) {
        auto p = std::make_shared<std::promise<ProxyReply>>();
        replies.push_back(p->get_future());
        ProxyRequest post;
        post.method = "POST";
        post.target = "/camera_manage/echo";
        post.body = b;
        // All three are handed to forward before any reply is awaited, so two of them queue behind
        // the first.
        fwd.forward(std::move(post), [p](ProxyReply r) { p->set_value(std::move(r)); });
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        ProxyReply r = replies[i].get();
        ASSERT_TRUE(r.delivered) << r.error;
        EXPECT_EQ(r.status, 201);
        // This compares with == rather than EXPECT_EQ, so a mismatch prints only the size and not
        // megabytes of body.
        EXPECT_TRUE(r.body == "echo:" + bodies[i]) << "reply " << i << " of " << r.body.size() << " bytes";
    }
    std::lock_guard<std::mutex> lock(panel.mutex);
    EXPECT_EQ(panel.hits, 3);
    // One port for three hits proves the connection was kept open and reused.
    EXPECT_EQ(panel.ports.size(), 1u) << "one kept-open connection for all three";
}

// Each case gets its own panel, loop and forwarder, destroyed at the end of the iteration.
// CloseAfterReply: the idle connection is found closed before use, so a new one serves "reply 2".
// CloseOnNextRequest: the request dies on the old connection and is retried once on connection 2.
// CloseUnanswered: both requests fail on fresh connections, which gives 2 accepts and no retries.
TEST(Forwarder, KeptOpenConnectionClosedByThePanel)
{
    struct Case
    {
        RawPanel::Mode mode;
        bool secondDelivered;
        int connections;
    } cases[] = {
        {RawPanel::Mode::CloseAfterReply, true, 2},
        // Sent on the dead connection, nothing came back: once more on a fresh one.
        {RawPanel::Mode::CloseOnNextRequest, true, 2},
        // A fresh connection is never retried: the panel may have acted on the request.
        {RawPanel::Mode::CloseUnanswered, false, 2},
    };
    for (const auto &c : cases) {
        RawPanel panel(c.mode);
        Loop loop;
        BoardForwarder fwd(loop.io, {"127.0.0.1", panel.port});
        ProxyReply first = call(fwd, getVersion());
        if (c.mode != RawPanel::Mode::CloseUnanswered) {
            ASSERT_TRUE(first.delivered) << first.error;
            EXPECT_EQ(first.body, "reply 1");
            // The pause gives the panel's close time to reach the forwarder before the second
            // request is sent.
            std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a pause: looked at before use
        } else {
            EXPECT_FALSE(first.delivered);
        }
        ProxyReply second = call(fwd, getVersion());
        // The mode is cast to int because gtest cannot print the enum.
        EXPECT_EQ(second.delivered, c.secondDelivered) << static_cast<int>(c.mode) << " " << second.error;
        if (c.secondDelivered) {
            EXPECT_EQ(second.body, "reply 2");
        }
        EXPECT_EQ(panel.connections, c.connections) << static_cast<int>(c.mode);
    }
}

TEST(Forwarder, SilentPanelTimesOut)
{
    RawPanel panel(RawPanel::Mode::Silent);
    Loop loop;
    ForwardLimits quick;
    // A 200 ms reply timeout keeps the test short. The five-second bound below only checks that
    // the timeout fired at all.
    quick.replyTimeout = std::chrono::milliseconds(200);
    BoardForwarder fwd(loop.io, {"127.0.0.1", panel.port}, quick);
    const auto t0 = std::chrono::steady_clock::now();
    ProxyReply r = call(fwd, getVersion());
    EXPECT_FALSE(r.delivered);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // Exactly one complete request head reached the panel, so the timed-out request was not sent
    // again.
    EXPECT_EQ(panel.requests, 1) << "a time-out is not retried";
}

TEST(Forwarder, DeadTargetIsNotDelivered)
{
    Loop loop;
    // freePort() gives a port with nothing listening, so the connection is refused and error must
    // carry a reason.
    BoardForwarder fwd(loop.io, {"127.0.0.1", freePort()});
    ProxyReply r = call(fwd, getVersion());
    EXPECT_FALSE(r.delivered);
    EXPECT_FALSE(r.error.empty());
}
