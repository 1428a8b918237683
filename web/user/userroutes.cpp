/*
 * Serves the /user HTTP routes. Each handler reads its inputs from form or JSON fields through
 * bindFields, or from the query string. It then works with the account store, access store and
 * token registry from userservice, and answers with one web::Response through reply. Handlers that
 * take an AuthContext are wrapped by withToken at registration and use its JWTUserName and
 * JWTTokenString as the caller's identity. Management handlers first pass managementClosed, which
 * needs access control on and a root caller.
 */
#include "userroutes.h"

#include "userbinding.h"
#include "httpauth.h"
#include "usercrypto.h"
#include "userservice.h"

#include "log.h"
#include "response.h"

#include <restinio/uri_helpers.hpp>

namespace web::user {

namespace {

using restinio::request_handling_status_t;
using nlohmann::json;

// Reports the request as accepted whatever status code the response carries, so restinio treats a
// 400 or 500 answer as a handled request.
request_handling_status_t reply(const web::RequestHandle &req, const web::Response &r)
{
    web::sendResponse(req, r);
    return restinio::request_accepted();
}

// Wraps a code and message into a failure response; callers return its result directly.
request_handling_status_t fail(const web::RequestHandle &req, int code, std::string text)
{
    return reply(req, web::Response::fail(code, std::move(text)));
}

BindResult bind(const web::RequestHandle &req, const std::vector<std::string> &names)
{
    // An absent Content-Type becomes an empty type, and bindFields uses the type together with the
    // body to pick how the fields are read.
    const auto ct = req->header().opt_value_of(restinio::http_field::content_type);
    const std::string_view type = ct ? std::string_view(ct->data(), ct->size()) : std::string_view{};
    return bindFields(type, req->body(), names);
}

StorageST &store()
{
    // Turns a missing store into a logic_error instead of a null dereference; initUserStore must
    // run before any route is served.
    StorageST *s = userStore();
    if (!s)
        throw std::logic_error("user store used before initUserStore");
    return *s;
}

bool passwordMatches(const UserInfo &user, std::string_view password)
{
    // Compares the hex hash of the given text with the stored hash in constant time; plaintext is
    // never stored or compared.
    return crypto::constantTimeEqual(passwordHash(password), user.Password);
}

json jwtResponse(const std::string &token, const std::string &username)
{
    return {{"token", token}, {"username", username}};
}

request_handling_status_t login(const web::RequestHandle &req, web::RouteParams)
{
    const auto b = bind(req, {"username", "password"});
    if (!b.error.empty())
        return fail(req, 400, b.error);
    const std::string &name = b.fields.at("username");
    const auto user = store().GetUserInfo(name);
    // An unknown user and a wrong password give the same "Login fail" text, so the answer does not
    // tell which names exist. The token is issued for the requested name, while the reply echoes
    // the stored Username.
    if (!user || !passwordMatches(*user, b.fields.at("password")))
        return fail(req, 400, "Login fail");
    std::string token;
    try {
        token = issueToken(name);
    } catch (const std::exception &e) {
        return fail(req, 400, e.what());
    }
    return reply(req, web::Response::ok(jwtResponse(token, user->Username)));
}

request_handling_status_t refreshToken(const web::RequestHandle &req, web::RouteParams)
{
    // A missing or unparsable query leaves token empty, and the check below then refuses it.
    const auto q = restinio::try_parse_query<restinio::parse_query_traits::relaxed>(
        req->header().query());
    std::string token;
    if (q) {
        if (const auto v = q->get_param("token"))
            token.assign(v->data(), v->size());
    }
    // find also purges expired entries, so a registration older than the registry's lifetime is
    // refused here.
    const auto name = registeredTokens().find(token);
    if (token.empty() || !name)
        return fail(req, 400, "Token no Resister");
    std::string fresh;
    try {
        fresh = issueToken(*name);
    } catch (const std::exception &e) {
        return fail(req, 400, e.what()); // the registration stays for another try
    }
    // Only the caller that removes the entry gets the new token: one refresh per registration.
    if (!registeredTokens().take(token))
        return fail(req, 400, "Token no Resister");
    return reply(req, web::Response::ok(jwtResponse(fresh, *name)));
}

request_handling_status_t registerToken(const web::RequestHandle &req, web::RouteParams,
                                        const AuthContext &ctx)
{
    // Records the caller's own token against its name; a later refreshToken with that token string
    // is served once, until the entry expires.
    registeredTokens().add(ctx.JWTTokenString, ctx.JWTUserName);
    return reply(req, web::Response::ok());
}

request_handling_status_t changePwd(const web::RequestHandle &req, web::RouteParams,
                                    const AuthContext &ctx)
{
    const auto b = bind(req, {"oldpassword", "newpassword"});
    if (!b.error.empty())
        return fail(req, 400, b.error);
    // The account comes from the token's name, not the body, so callers can change only their own
    // password, and only by giving the old one.
    const auto user = store().GetUserInfo(ctx.JWTUserName);
    if (!user)
        return fail(req, 400, "User not found");
    if (!passwordMatches(*user, b.fields.at("oldpassword")))
        return fail(req, 400, "Incorrect password");
    // Copies the stored record so Username stays as stored and only the hash changes. Any store
    // error, such as the account removed meanwhile or the file write failing, is answered with
    // 500.
    UserInfo changed = *user;
    changed.Password = passwordHash(b.fields.at("newpassword"));
    if (auto err = store().UserEdit(ctx.JWTUserName, changed); !err.empty())
        return fail(req, 500, err);
    return reply(req, web::Response::ok());
}

request_handling_status_t menu(const web::RequestHandle &req, web::RouteParams,
                               const AuthContext &ctx)
{
    // Menus stay disabled with a null list when access control is off or the caller is root.
    // Otherwise the list holds the MENU_ objects of the caller's roles. "role" carries the user
    // name.
    json data = {{"disabled", true}, {"role", ctx.JWTUserName}, {"menus", nullptr}};
    if (accessControlEnabled() && !IsRoot(ctx.JWTUserName)) {
        data["disabled"] = false;
        data["menus"] = accessStore().menusForUser(ctx.JWTUserName);
    }
    return reply(req, web::Response::ok(data));
}

// User management exists only with access control on, and then only for root users.
std::optional<request_handling_status_t> managementClosed(const web::RequestHandle &req,
                                                          const AuthContext &ctx)
{
    // An engaged result means a failure has already been sent, so the caller must return it at
    // once; nullopt lets the handler go on.
    if (!accessControlEnabled())
        return fail(req, 400, "Service Closed!");
    if (!IsRoot(ctx.JWTUserName))
        return fail(req, 403, "Permission denied");
    return std::nullopt;
}

request_handling_status_t addUser(const web::RequestHandle &req, web::RouteParams,
                                  const AuthContext &ctx)
{
    if (auto closed = managementClosed(req, ctx))
        return *closed;
    const auto b = bind(req, {"username", "password"});
    if (!b.error.empty())
        return fail(req, 400, b.error);
    const std::string &name = b.fields.at("username");
    if (name.empty())
        return fail(req, 400, "Username is null");
    // An account with an empty password could be entered by anybody who knows the name.
    if (b.fields.at("password").empty())
        return fail(req, 400, "Password is null");
    // The map key and the stored Username are both the submitted name; an existing key fails with
    // the store's UserAlreadyExists text.
    if (auto err = store().UserAdd(name, UserInfo{name, passwordHash(b.fields.at("password"))});
        !err.empty())
        return fail(req, 400, err);
    return reply(req, web::Response::ok());
}

request_handling_status_t listUsers(const web::RequestHandle &req, web::RouteParams,
                                    const AuthContext &ctx)
{
    if (auto closed = managementClosed(req, ctx))
        return *closed;
    json list = json::array();
    // Works on a copy of the accounts, so the store lock is not held while roles are looked up.
    // Root is left out, and roles are the user's direct role lines only.
    for (const auto &[key, info] : store().snapshot()) {
        if (key == "root")
            continue;
        list.push_back({{"username", info.Username}, {"roles", accessStore().rolesForUser(key)}});
    }
    return reply(req, web::Response::ok(list));
}

request_handling_status_t removeUser(const web::RequestHandle &req, web::RouteParams,
                                     const AuthContext &ctx)
{
    if (auto closed = managementClosed(req, ctx))
        return *closed;
    const auto b = bind(req, {"username", "password"});
    if (!b.error.empty())
        return fail(req, 400, b.error);
    const std::string &name = b.fields.at("username");
    // Root cannot be removed through this route, and listUsers hides it as well.
    if (name == "root")
        return fail(req, 400, "Not allowed");
    if (auto err = store().UserDelete(name); !err.empty())
        return fail(req, 400, err);
    // The account is deleted first. Role lines are dropped and the policy file rewritten only when
    // some existed, so a failing policy save answers 500 although the account is already gone.
    if (accessStore().removeUser(name)) {
        if (auto err = savePolicy(); !err.empty()) {
            web::logError("policy save failed", {{"call", "SavePolicy"}, {"err", err}});
            return fail(req, 500, err);
        }
    }
    return reply(req, web::Response::ok());
}

request_handling_status_t resetPwd(const web::RequestHandle &req, web::RouteParams,
                                   const AuthContext &ctx)
{
    if (auto closed = managementClosed(req, ctx))
        return *closed;
    const auto b = bind(req, {"username", "newpassword"});
    if (!b.error.empty())
        return fail(req, 400, b.error);
    // Root sets any existing user's password without the old one; the recorded Username stays as
    // stored.
    const auto user = store().GetUserInfo(b.fields.at("username"));
    if (!user)
        return fail(req, 400, "User not found");
    UserInfo changed = *user;
    changed.Password = passwordHash(b.fields.at("newpassword"));
    if (auto err = store().UserEdit(b.fields.at("username"), changed); !err.empty())
        return fail(req, 500, err);
    return reply(req, web::Response::ok());
}

} // namespace

void registerUserRoutes(web::Router &router)
{
    // login and refreshToken are open, and every other route goes through withToken. Login,
    // password change and the add, remove and reset routes are POST; the rest are GET.
    router.http_post("/user/login", login);
    router.http_get("/user/refreshToken", refreshToken);
    router.http_get("/user/registerToken", withToken(registerToken));
    router.http_post("/user/changePwd", withToken(changePwd));
    router.http_get("/user/menu", withToken(menu));
    router.http_post("/user/add", withToken(addUser));
    router.http_get("/user/list", withToken(listUsers));
    router.http_post("/user/remove", withToken(removeUser));
    router.http_post("/user/resetPwd", withToken(resetPwd));
}

} // namespace web::user
