#pragma once

#include <asio/io_context.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web::boardapi {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ProxyRequest
{
    std::string method;
    std::string target; // path and query as sent to the panel API
    HeaderList headers;
    std::string_view body;            // stays valid while bodyOwner is held
    std::shared_ptr<const void> bodyOwner; // kept until the exchange ends (the server's request)
    std::string peer;   // caller's address, passed on as X-Forwarded-For / X-Real-IP
};

struct ProxyReply
{
    bool delivered = false; // false: the panel API did not answer (connection refused, broken, ...)
    int status = 0;
    HeaderList headers;
    std::string body;
    std::string error;      // why it was not delivered
};

struct Endpoint
{
    std::string host;
    int port = 0;
};

// "http://host:port" (or "host:port"); nullopt for anything else.
std::optional<Endpoint> parseTargetUrl(std::string_view url);

// "/board/x/y?q" -> "/x/y?q". Returns nullopt when the target is not under "/board/".
std::optional<std::string> rewriteBoardTarget(std::string_view requestTarget);

// Headers that belong to one connection and are never passed through a proxy.
bool isHopByHopHeader(std::string_view name);

// Reply headers that go back to the caller: not hop-by-hop, and no Content-Length (the server
// writes its own for the body it sends).
bool isPassedBackHeader(std::string_view name);

// The request line and headers sent to the panel API (the body follows as it is).
std::string buildRequestHead(const ProxyRequest &request, const Endpoint &endpoint);

struct ForwardLimits
{
    std::chrono::milliseconds connectTimeout{5000};
    // The panel program may wait for its UI thread (camera search); allow it that long.
    std::chrono::milliseconds replyTimeout{120000};
    // Connections to the panel API open at once; further requests wait for one to come free.
    std::size_t maxConnections = 8;
};

// Forwards requests to the panel API asynchronously on an asio event loop, reusing kept-open
// connections. A kept-open connection that the panel closed in the meantime is replaced by a
// fresh one and the request sent again, once, as long as nothing of a reply had arrived.
class BoardForwarder
{
public:
    using Done = std::function<void(ProxyReply)>;

    BoardForwarder(asio::io_context &io, Endpoint endpoint, ForwardLimits limits = {});
    ~BoardForwarder();
    BoardForwarder(const BoardForwarder &) = delete;
    BoardForwarder &operator=(const BoardForwarder &) = delete;

    // Returns at once; done runs exactly once, on a thread running the event loop.
    void forward(ProxyRequest request, Done done);

private:
    std::shared_ptr<class ForwardPool> m_pool;
};

} // namespace web::boardapi
