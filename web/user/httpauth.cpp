/*
 * Puts the token check, and optionally the permission check, in front of express route handlers.
 * authenticate reads the Authorization header and calls checkToken, and on failure it sends the
 * 401 reply itself. The wrappers then return request_accepted without calling the handler.
 * withPermission also runs enforce on the request path and method and answers 403 when that
 * refuses.
 */
#include "httpauth.h"

#include "response.h"

namespace web::user {

// A missing header stays nullopt, which makes tokenFailureMessage pick kMissingJwt. The raw header
// value is kept in the context as JWTTokenString.
std::optional<AuthContext> authenticate(const web::RequestHandle &req)
{
    const auto header = req->header().opt_value_of(restinio::http_field::authorization);
    std::optional<std::string_view> value;
    if (header)
        value = std::string_view(header->data(), header->size());
    if (value) {
        if (auto claims = checkToken(*value))
            return AuthContext{*claims, claims->Username, std::string(*value)};
    }
    web::sendMessage(req, 401, tokenFailureMessage(value));
    return std::nullopt;
}

ExpressHandler withToken(ProtectedHandler handler)
{
    // The handler is moved into the closure, so each route keeps its own copy of it.
    return [handler = std::move(handler)](web::RequestHandle req, web::RouteParams params) {
        const auto ctx = authenticate(req);
        if (!ctx)
            return restinio::request_accepted();
        return handler(req, std::move(params), *ctx);
    };
}

ExpressHandler withPermission(ProtectedHandler handler)
{
    return [handler = std::move(handler)](web::RequestHandle req, web::RouteParams params) {
        const auto ctx = authenticate(req);
        if (!ctx)
            return restinio::request_accepted();
        if (!enforce(ctx->JWTUser, requestPath(req), requestMethod(req))) {
            web::sendMessage(req, 403, "Forbidden");
            return restinio::request_accepted();
        }
        return handler(req, std::move(params), *ctx);
    };
}

std::string requestPath(const web::RequestHandle &req)
{
    const auto p = req->header().path();
    return std::string(p.data(), p.size());
}

std::string requestMethod(const web::RequestHandle &req)
{
    // restinio's method name string is already in capitals, for example "GET", which is the form
    // enforce expects.
    const auto m = req->header().method().c_str();
    return std::string(m);
}

} // namespace web::user
