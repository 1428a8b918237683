#include "boardapi.h"

#include "boardforwarder.h"
#include "httpauth.h"
#include "log.h"
#include "response.h"
#include "server.h"

#include <memory>

namespace web::boardapi {

namespace {

constexpr unsigned kForwardWorkers = 8;
// Of the server's threads, this many may wait for the panel program themselves; the others stay
// free for everything else while the panel is slow.
constexpr unsigned kInlineForwards = 3;

// Every method goes to the panel program as it came.
struct AnyMethod final : restinio::router::method_matcher_t
{
    bool match(const restinio::http_method_id_t &) const noexcept override { return true; }
};

void sendProxyReply(const web::RequestHandle &req, ProxyReply reply)
{
    if (!reply.delivered) {
        web::logError("board api unreachable", {{"call", "proxy"}, {"err", reply.error}});
        web::sendResponse(req, web::Response::fail(500, "Service Interruption"));
        return;
    }
    auto r = web::beginReply(req, reply.status);
    for (const auto &[name, value] : reply.headers) {
        // The service-wide security headers are already on the reply.
        if (name == "X-Xss-Protection" || name == "X-Content-Type-Options" || name == "X-Frame-Options")
            continue;
        r.append_header(name, value);
    }
    r.set_body(std::move(reply.body));
    web::finishReply(req, std::move(r));
}

restinio::request_handling_status_t forwardToBoard(const std::shared_ptr<BoardForwarder> &fwd,
                                                   const web::RequestHandle &req)
{
    const auto target = rewriteBoardTarget(req->header().request_target());
    if (!target)
        return web::sendMessage(req, 404, "Not Found");

    ProxyRequest out;
    out.method = req->header().method().c_str();
    out.target = *target;
    for (const auto &field : req->header())
        out.headers.emplace_back(field.name(), field.value());
    out.body = req->body();
    out.peer = web::peerAddress(req);

    if (auto reply = fwd->tryForwardHere(out)) {
        sendProxyReply(req, std::move(*reply));
        return restinio::request_accepted();
    }
    fwd->forward(std::move(out), [req](ProxyReply reply) { sendProxyReply(req, std::move(reply)); });
    return restinio::request_accepted();
}

} // namespace

void registerBoardRoutes(const std::string &boardTarget)
{
    const auto endpoint = parseTargetUrl("http://" + boardTarget);
    if (!endpoint)
        web::logFatal("board api target", {{"call", "url.Parse"}, {"target", boardTarget}});
    auto fwd = std::make_shared<BoardForwarder>(*endpoint, kForwardWorkers, kInlineForwards);
    web::addRouteRegistrar([fwd](web::Router &router) {
        router.add_handler(AnyMethod{}, R"(/board/:rest(.*))",
                           web::user::withPermission(
                               [fwd](const web::RequestHandle &req, web::RouteParams,
                                     const web::user::AuthContext &) { return forwardToBoard(fwd, req); }));
    });
}

} // namespace web::boardapi
