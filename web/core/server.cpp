/*
 * Runs the HTTP server and holds the process-wide hooks that other modules register before it
 * starts: route registrars, stop tasks, a static file provider and version strings, all in one
 * mutex-guarded Hooks object. runServer builds the router from the registrars and serves through
 * Dispatcher on the shared io_context. It then blocks until a stop byte arrives on a pipe, fed by
 * SIGINT or SIGTERM or by requestStop, and runs the stop tasks before stopping the server.
 * Per-thread dispatch state lets panic recovery and the 404 fallback tell whether a handler
 * already answered.
 */
#include "server.h"

#include "config.h"
#include "limitsocket.h"
#include "log.h"
#include "random.h"
#include "reply_state.h"
#include "response.h"

#include <restinio/all.hpp>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace web {
namespace {

// One lock guards all members; readers copy what they need under it and use the copy unlocked.
struct Hooks {
    std::mutex mutex;
    std::vector<RouteRegistrar> registrars;
    std::vector<StopTask> stopTasks;
    StaticFileProvider staticFiles;
    std::string version = "0.0.2";
    std::string commit;
    std::string buildTime;
};

// A function-local static is built on first use, so modules may register from their own static
// initializers in whatever order those run.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

// The stop channel: one pending request, carried by a pipe so a signal handler can feed it.
int g_stopPipe[2] = {-1, -1};
// True from the first stop request until waitForStop consumes it, so repeated signals leave at
// most one byte pending.
std::atomic<bool> g_stopPending{false};
std::once_flag g_stopPipeOnce;

void makeStopPipe()
{
    // call_once lets runServer and requestStop both call this, in either order, and share the same
    // pipe.
    std::call_once(g_stopPipeOnce, [] {
        if (::pipe2(g_stopPipe, O_CLOEXEC) != 0)
            logFatal("cannot create the stop channel", {{"call", "pipe2"}, {"error", std::strerror(errno)}});
    });
}

void onStopSignal(int)
{
    // Runs in signal context, so it uses only an atomic exchange and write(2). Before the pipe
    // exists, g_stopPipe[1] is -1 and the write fails silently, which is why requestStop creates
    // the pipe first.
    if (!g_stopPending.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &byte, 1);
    }
}

void waitForStop()
{
    char byte = 0;
    while (::read(g_stopPipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    // Clearing the flag after the byte is read lets a later signal queue a new request.
    g_stopPending = false;
}

// The request being dispatched on this thread and whether it has been answered. A reply sent from
// another thread, or for another request, leaves them unchanged.
thread_local const void* t_dispatching = nullptr;
thread_local bool t_replied = false;

constexpr std::string_view kCorsMethods = "GET,HEAD,PUT,PATCH,POST,DELETE";

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// A missing or unparsable Content-Length counts as 0, which leaves the check to the size of the
// received body.
std::uint64_t declaredLength(const RequestHandle& req)
{
    const auto value = req->header().opt_value_of("Content-Length");
    if (!value)
        return 0;
    try {
        return std::stoull(std::string(*value));
    } catch (const std::exception&) {
        return 0;
    }
}

restinio::request_handling_status_t serveStatic(const RequestHandle& req, const StaticFile& file)
{
    auto reply = beginReply(req, 200);
    reply.append_header(restinio::http_field::content_type, std::string(file.contentType));
    // The embedded data lives as long as the program.
    reply.set_body(restinio::const_buffer(file.data.data(), file.data.size()));
    return finishReply(req, std::move(reply));
}

restinio::request_handling_status_t preflight(const RequestHandle& req)
{
    auto reply = beginReply(req, 204);
    reply.append_header("Access-Control-Allow-Methods", std::string(kCorsMethods));
    // Allowed headers echo whatever the request asked for, while allowed methods are the fixed
    // list.
    if (auto h = req->header().opt_value_of("Access-Control-Request-Headers"))
        reply.append_header("Access-Control-Allow-Headers", std::string(*h));
    return finishReply(req, std::move(reply));
}

// Body limit, static files, cross-origin preflight, then the router under panic recovery.
class Dispatcher {
public:
    explicit Dispatcher(std::shared_ptr<Router> router) : router_(std::move(router)) {}

    restinio::request_handling_status_t operator()(const RequestHandle& req) const
    {
        beginDispatch(req);
        // Order of checks: body limit, static files for GET (except paths under /swagger),
        // cross-origin preflight, then the router.
        if (req->body().size() > kMaxBodyBytes || declaredLength(req) > kMaxBodyBytes)
            return sendMessage(req, 413, "Request Entity Too Large");

        const std::string_view path = req->header().path();
        if (req->header().method() == restinio::http_method_get() && !startsWith(path, "/swagger")) {
            // The provider is copied under the lock and called without it, so a slow lookup does
            // not hold the hooks mutex.
            StaticFileProvider provider;
            {
                std::lock_guard<std::mutex> lock(hooks().mutex);
                provider = hooks().staticFiles;
            }
            if (provider) {
                if (auto file = provider(path))
                    return serveStatic(req, *file);
            }
        }
        if (req->header().method() == restinio::http_method_options() && corsAllowed(req) &&
            req->header().has_field("Access-Control-Request-Method"))
            return preflight(req);

        restinio::request_handling_status_t status = restinio::request_not_handled();
        try {
            status = (*router_)(req);
        } catch (const std::exception& e) {
            return recover(req, e.what());
        } catch (...) {
            return recover(req, "unknown exception");
        }
        // A router that declined without answering gets the 404. One that replied and still
        // returned not handled gets its status back unchanged.
        if (status == restinio::request_not_handled() && !endDispatchReplied())
            return sendMessage(req, 404, "Not Found");
        return status;
    }

private:
    // Logs the path without the query. A handler that already answered keeps its reply instead of
    // getting a second one.
    static restinio::request_handling_status_t recover(const RequestHandle& req, const std::string& what)
    {
        logError("[PANIC RECOVER] " + what,
                 {{"call", "handler"}, {"Method", req->header().method().c_str()}, {"URI", req->header().path()}});
        if (endDispatchReplied())
            return restinio::request_accepted();
        return sendMessage(req, 500, "Internal Server Error");
    }

    std::shared_ptr<Router> router_;
};

restinio::request_handling_status_t handleVersion(const RequestHandle& req, const RouteParams&)
{
    std::string version;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        version = hooks().version;
    }
    Response r;
    r.Code = 200;
    r.Data = {{"copyright", "kelm"}, {"version", version}, {"idcode", instanceId()}};
    return sendResponse(req, r);
}

// Answers "1", the reply UpgradeMonitor waits for, only when the pid in the path is this process's
// own; any other pid gets "0". The reply is queued before the stop is requested, and runServer
// waits briefly before stopping the server so the reply can leave.
restinio::request_handling_status_t handleExit(const RequestHandle& req, const RouteParams& params)
{
    // Stopping the service is for the upgrade hand-over on this board only.
    if (!isLoopbackPeer(req)) {
        logWarn("exit refused", {{"peer", peerAddress(req)}});
        return sendMessage(req, 403, "Forbidden");
    }
    const auto pid = std::string(params["pid"]);
    if (pid != std::to_string(::getpid()))
        return sendText(req, 200, "0");
    auto status = sendText(req, 200, "1");
    requestStop();
    return status;
}

using server_traits = restinio::traits_t<restinio::asio_timer_manager_t, restinio::null_logger_t, Dispatcher,
                                         restinio::default_strand_t, BodyLimitSocket>;

} // namespace

// Raw HTTP bytes the socket writes before any parsing, so they repeat beginReply's headers by
// hand. With no request at hand, this applies only the development-mode part of the cross-origin
// rule, not the /version exception.
std::string tooLargeReply()
{
    const std::string body = "{\"message\":\"Request Entity Too Large\"}\n";
    std::string reply = "HTTP/1.1 413 Request Entity Too Large\r\n"
                        "Connection: close\r\n"
                        "Content-Type: application/json; charset=UTF-8\r\n"
                        "X-Xss-Protection: 1; mode=block\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "X-Frame-Options: SAMEORIGIN\r\n";
    if (config().dev)
        reply += "Access-Control-Allow-Origin: *\r\nVary: Origin\r\n";
    reply += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return reply;
}

bool corsAllowed(const RequestHandle& req)
{
    return config().dev || req->header().path() == "/version";
}

void beginDispatch(const RequestHandle& req)
{
    // Called at the start of each dispatch, it resets the flag left by this thread's previous
    // request.
    t_dispatching = req.get();
    t_replied = false;
}

bool endDispatchReplied()
{
    return t_replied;
}

void noteReplied(const RequestHandle& req)
{
    if (t_dispatching == req.get())
        t_replied = true;
}

void addRouteRegistrar(RouteRegistrar registrar)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().registrars.push_back(std::move(registrar));
}

void addStopTask(StopTask task)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().stopTasks.push_back(std::move(task));
}

void requestStop()
{
    makeStopPipe();
    onStopSignal(0);
}

void setStaticFileProvider(StaticFileProvider provider)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().staticFiles = std::move(provider);
}

std::string peerAddress(const RequestHandle& req)
{
    auto address = req->remote_endpoint().address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

bool isLoopbackAddress(std::string_view text)
{
    asio::error_code ec;
    auto address = asio::ip::make_address(std::string(text), ec);
    // Text that does not parse as an address is not loopback.
    if (ec)
        return false;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.is_loopback();
}

bool isLoopbackPeer(const RequestHandle& req)
{
    return isLoopbackAddress(peerAddress(req));
}

asio::io_context& ioContext()
{
    // Never destroyed: sockets of modules may outlive runServer() until the process ends.
    static asio::io_context* const ctx = new asio::io_context();
    return *ctx;
}

const std::string& instanceId()
{
    // Sixteen alphanumeric characters, drawn once per process. The static is initialised once even
    // under concurrent calls, and randomString may throw on that first call.
    static const std::string id = randomString(16, kAlnum);
    return id;
}

void setVersionInfo(std::string version, std::string commit, std::string buildTime)
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    hooks().version = std::move(version);
    hooks().commit = std::move(commit);
    hooks().buildTime = std::move(buildTime);
}

void InitVersion()
{
    std::lock_guard<std::mutex> lock(hooks().mutex);
    std::printf("Version    | %s\nGit Commit | %s\nBuild Time | %s\n", hooks().version.c_str(),
                hooks().commit.c_str(), hooks().buildTime.c_str());
    std::fflush(stdout);
}

void runServer(const ServerOptions& options)
{
    makeStopPipe();
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the stop signal resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);

    auto router = std::make_shared<Router>();
    std::vector<RouteRegistrar> registrars;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        // Registrars run on a copy, outside the lock, so one may call addRouteRegistrar or
        // addStopTask without deadlocking on the non-recursive mutex.
        registrars = hooks().registrars;
    }
    for (const auto& registrar : registrars)
        registrar(*router);
    // The built-in routes are added after the module routes.
    router->http_get("/exit/:pid", handleExit);
    router->http_get("/version", handleVersion);
    // Creates the instance id before any request is served, so a generator failure surfaces here
    // at start-up.
    instanceId();

    using server_handle = restinio::running_server_handle_t<server_traits>;
    server_handle server;
    try {
        server = restinio::run_async(
            restinio::external_io_context(ioContext()),
            restinio::server_settings_t<server_traits>{}
                .port(static_cast<std::uint16_t>(options.port))
                .request_handler(router)
                .handle_request_timeout(std::chrono::seconds(120))
                .write_http_response_timelimit(std::chrono::seconds(60))
                // A declared body over the limit gets its 413 from the socket before it is read;
                // a chunked one over the limit makes the parser drop the connection.
                .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(kMaxBodyBytes)),
            options.threads);
    } catch (const std::exception& e) {
        std::printf("%s\n", e.what());
        // logFatal ends the process, so reaching the lines after the catch means the server is
        // listening.
        logFatal("listen failed", {{"call", "listen"}, {"error", e.what()}, {"port", options.port}});
    }
    std::printf("⇨ http server started on :%d\n", options.port);
    std::fflush(stdout);
    logInfo("Server start", {{"port", options.port}, {"pid", static_cast<long>(::getpid())}});

    waitForStop();
    logInfo("Server stop");
    std::vector<StopTask> tasks;
    {
        std::lock_guard<std::mutex> lock(hooks().mutex);
        // Stop tasks run on a copy, while the server is still up, before it is stopped.
        tasks = hooks().stopTasks;
    }
    for (const auto& task : tasks)
        task();
    // Give a reply queued just before the stop (the "1" of /exit) time to leave.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // stop() asks the server to shut down, and wait() blocks until it has.
    server->stop();
    server->wait();
}

} // namespace web
