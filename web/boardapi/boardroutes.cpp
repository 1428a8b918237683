/*
 * Puts the panel API behind the web server under "/board/". registerBoardRoutes parses the target
 * and creates a single BoardForwarder on the server's io context. It then registers a route for
 * any method, behind a permission check. forwardToBoard copies the request into a ProxyRequest and
 * returns at once. sendProxyReply writes the panel's answer later from the forwarder's callback.
 */
#include "boardapi.h"

#include "boardforwarder.h"
#include "httpauth.h"
#include "log.h"
#include "response.h"
#include "server.h"

#include <memory>

namespace web::boardapi {

namespace {

// Every method goes to the panel program as it came.
struct AnyMethod final : restinio::router::method_matcher_t
{
    bool match(const restinio::http_method_id_t &) const noexcept override { return true; }
};

void sendProxyReply(const web::RequestHandle &req, ProxyReply reply)
{
    // No answer from the panel at all is logged and turned into a 500.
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
    // Strips "/board" from the raw target, query included; anything not under "/board/" gets a
    // 404.
    const auto target = rewriteBoardTarget(req->header().request_target());
    if (!target)
        return web::sendMessage(req, 404, "Not Found");

    ProxyRequest out;
    out.method = req->header().method().c_str();
    out.target = *target;
    out.headers.reserve(req->header().fields_count());
    for (const auto &field : req->header())
        out.headers.emplace_back(field.name(), field.value());
    // bodyOwner holding req keeps the body view valid until the exchange ends.
    out.body = req->body(); // sent from the server's own buffer, which req keeps alive
    out.bodyOwner = req;
    out.peer = web::peerAddress(req);
    // The reply is written from the event loop once the panel answered; no thread waits for it.
    fwd->forward(std::move(out), [req](ProxyReply reply) { sendProxyReply(req, std::move(reply)); });
    return restinio::request_accepted();
}

} // namespace

void registerBoardRoutes(const std::string &boardTarget)
{
    const auto endpoint = parseTargetUrl("http://" + boardTarget);
    if (!endpoint)
        web::logFatal("board api target", {{"call", "url.Parse"}, {"target", boardTarget}});
    // One forwarder, and so one connection pool, is shared by every request through the captured
    // shared_ptr.
    auto fwd = std::make_shared<BoardForwarder>(web::ioContext(), *endpoint);
    web::addRouteRegistrar([fwd](web::Router &router) {
        router.add_handler(AnyMethod{}, R"(/board/:rest(.*))",
                           web::user::withPermission(
                               [fwd](const web::RequestHandle &req, web::RouteParams,
                                     const web::user::AuthContext &) { return forwardToBoard(fwd, req); }));
    });
}

} // namespace web::boardapi
