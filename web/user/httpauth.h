#pragma once
// Token and permission checks in front of protected HTTP routes.

#include "auth.h"

#include "server.h"

#include <functional>
#include <optional>
#include <string>

namespace web::user {

// What the token check hands to a protected handler.
struct AuthContext {
    MyCustomClaims JWTUser;
    std::string JWTUserName;
    std::string JWTTokenString;
};

// Runs the token check on the "Authorization" header. On failure the 401 reply
// ({"message": "missing or malformed jwt"} / "invalid or expired jwt") has been sent and nullopt
// is returned: the caller returns restinio::request_accepted().
std::optional<AuthContext> authenticate(const web::RequestHandle &req);

using ProtectedHandler = std::function<restinio::request_handling_status_t(
    const web::RequestHandle &, web::RouteParams, const AuthContext &)>;
using ExpressHandler = restinio::router::express_request_handler_t;

// An express route handler that runs the token check before `handler`.
ExpressHandler withToken(ProtectedHandler handler);
// Token check, then the permission check on (request path, method): refused with 403
// {"message": "Forbidden"}. The gateway and other guarded areas use this.
ExpressHandler withPermission(ProtectedHandler handler);

// Path of the request target without the query, and the method in capitals.
std::string requestPath(const web::RequestHandle &req);
std::string requestMethod(const web::RequestHandle &req);

} // namespace web::user
