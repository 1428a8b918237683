#pragma once
// The HTTP server: how modules add routes, stop tasks and the embedded files; the stop channel.
//
// Request path: body limit (413) -> embedded static files -> cross-origin preflight (dev, /version)
// -> router, with panic recovery (500) around the handlers; not matched -> 404.
// Modules register before runServer():
//   web::addRouteRegistrar([](web::Router& r) { r.http_get("/user/menu", handler); });

#include <restinio/request_handler.hpp>
#include <restinio/router/express.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace web {

using Router = restinio::router::express_router_t<>;
using RouteParams = restinio::router::route_params_t;
using RequestHandle = restinio::request_handle_t;

constexpr std::uint64_t kMaxBodyBytes = 50ull * 1024 * 1024; // "50M"

using RouteRegistrar = std::function<void(Router&)>;
// Registrars run in the order added, when the server is built.
void addRouteRegistrar(RouteRegistrar registrar);

using StopTask = std::function<void()>;
// Run in the order added when the service stops gracefully.
void addStopTask(StopTask task);

// Queues a stop request (SIGINT, SIGTERM and /exit/:pid use it). The channel holds one pending
// request; further ones are dropped. Never blocks.
void requestStop();

struct StaticFile {
    std::string_view contentType;
    std::string_view data;
};
// Looks up a request path (no query) among the embedded files: "/", "/index.html", "/assets/x.js".
using StaticFileProvider = std::function<std::optional<StaticFile>(std::string_view path)>;
void setStaticFileProvider(StaticFileProvider provider);

// The caller's address as text ("127.0.0.1", "::1"; an IPv4-mapped IPv6 address as IPv4).
std::string peerAddress(const RequestHandle& req);
bool isLoopbackAddress(std::string_view address);
bool isLoopbackPeer(const RequestHandle& req);

// The server's event loop, run by the server's threads once runServer() starts. Modules may run
// their own asynchronous I/O on it; such handlers must never block.
asio::io_context& ioContext();

// The instance identifier drawn at start-up (16 letters and digits).
const std::string& instanceId();

// Version text for /version (set by main from the build information).
void setVersionInfo(std::string version, std::string commit, std::string buildTime);
// Prints the version block.
void InitVersion();

struct ServerOptions {
    int port = 80;
    std::size_t threads = 4;
};

// Builds the router from the registrars, listens, installs the SIGINT/SIGTERM handlers and serves
// until a stop request; then runs the stop tasks and closes the server. Listening failure is fatal.
// Call it from the main thread only.
void runServer(const ServerOptions& options);

} // namespace web
