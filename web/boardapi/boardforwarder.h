#pragma once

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
    std::string body;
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

// Sends requests to the panel API on a small pool of worker threads, each keeping its own
// connection open, so the HTTP server's threads never wait for the panel program.
class BoardForwarder
{
public:
    using Done = std::function<void(ProxyReply)>;

    // At most inlineLimit exchanges run on callers' threads at once (see tryForwardHere).
    BoardForwarder(Endpoint endpoint, unsigned workers, unsigned inlineLimit = 0);
    ~BoardForwarder();
    BoardForwarder(const BoardForwarder &) = delete;
    BoardForwarder &operator=(const BoardForwarder &) = delete;

    // done runs on a worker thread.
    void forward(ProxyRequest request, Done done);

    // The same exchange on the calling thread with a fresh connection (tests).
    ProxyReply forwardNow(const ProxyRequest &request);

    // Runs the exchange on the calling thread with that thread's kept-open connection, unless
    // inlineLimit exchanges already run that way: then returns nullopt and the caller hands the
    // request to forward(). Saves two thread hand-offs per request while a bounded number of
    // server threads can be held up by a slow panel program.
    std::optional<ProxyReply> tryForwardHere(const ProxyRequest &request);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace web::boardapi
