// The /user routes and the token guard over real HTTP, on a RESTinio server in this process.
#include "freeport.h"
#include "handmadetoken.h"
#include "tmpdir.h"

#include "auth.h"
#include "httpauth.h"
#include "usercrypto.h"
#include "userroutes.h"
#include "userservice.h"

#include "config.h"
#include "response.h"
#include "settings.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <restinio/all.hpp>

#include <thread>

using namespace web::user;
using nlohmann::json;

namespace {

// Key the service signs tokens with in these tests. SetUp installs it as devTokenKey, and tests
// verify issued tokens against it directly.
const std::string kTokenKey = "TestKey12345";

// The running server and the loopback port it listens on, shared by every test in the suite.
struct Server {
    using Traits = restinio::traits_t<restinio::asio_timer_manager_t, restinio::null_logger_t>;
    restinio::running_server_handle_t<Traits> handle;
    int port = 0;
};

class UserRoutes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The router holds the real /user routes plus one extra guarded /board path. The request
        // handler captures it by shared pointer, so it outlives this function.
        auto router = std::make_shared<web::Router>();
        registerUserRoutes(*router);
        // A guarded stand-in for the gateway, to see the permission check in front of a route.
        router->http_get("/board/:rest(.*)",
                            withPermission([](const web::RequestHandle &req, web::RouteParams,
                                              const AuthContext &ctx) {
                                return web::sendText(req, 200, "passed " + ctx.JWTUserName);
                            }));
        server_ = new Server;
        // A free port can be taken by another process between probing and binding. run_async then
        // throws, the handle is reset and a new port is tried, up to five times.
        for (int attempt = 0; attempt < 5 && !server_->handle; ++attempt) {
            server_->port = testutil::freeLoopbackPort();
            try {
                server_->handle = restinio::run_async(
                    restinio::own_io_context(),
                    restinio::server_settings_t<Server::Traits>{}
                        .address("127.0.0.1")
                        .port(static_cast<std::uint16_t>(server_->port))
                        .request_handler([router](const web::RequestHandle &req) { return (*router)(req); }),
                    2);
            } catch (const std::exception &) {
                server_->handle.reset(); // port taken meanwhile: try another
            }
        }
        // If all five attempts failed, the suite stops here rather than sending requests to a dead
        // port.
        ASSERT_TRUE(server_->handle);
    }

    static void TearDownTestSuite()
    {
        // stop only requests shutdown; wait blocks until the worker threads have finished, so
        // deleting the server afterwards cannot race a running handler.
        server_->handle->stop();
        server_->handle->wait();
        delete server_;
    }

    void SetUp() override
    {
        // Each test gets a fresh temporary workDir, so the account store and policy file start
        // over and no test sees another's password changes.
        web::Config cfg;
        cfg.workDir = dir_.path();
        web::setConfig(cfg);
        web::WebSettings s;
        s.storeKey = web::kDefaultStoreKey;
        s.rootPassword = "abcd";
        s.adminPassword = "1234";
        s.devTokenKey = kTokenKey;
        // Creates the root and admin accounts from the settings above, so root logs in with "abcd"
        // and admin with "1234".
        initUsers(s, true);
        // Tests start with access control off; AccessControlOn switches it on and TearDown
        // switches it off again, so the global flag does not leak into later tests.
        setAccessControlEnabled(false);
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port);
        client_->set_read_timeout(10, 0);
    }

    void TearDown() override { setAccessControlEnabled(false); }

    httplib::Result post(const std::string &path, const json &body, const std::string &token = {})
    {
        // An empty token sends no Authorization header at all, so a POST cannot send an empty
        // header the way get can.
        httplib::Headers h;
        if (!token.empty())
            h.emplace("Authorization", token);
        return client_->Post(path.c_str(), h, body.dump(), "application/json");
    }
    httplib::Result get(const std::string &path, const std::optional<std::string> &auth = std::nullopt)
    {
        // nullopt omits the header while an empty string sends an empty one, letting tests tell
        // "no header" from "empty header".
        httplib::Headers h;
        if (auth)
            h.emplace("Authorization", *auth);
        return client_->Get(path.c_str(), h);
    }
    std::string login(const std::string &user, const std::string &password)
    {
        auto r = post("/user/login", {{"username", user}, {"password", password}});
        EXPECT_TRUE(r);
        // It returns an empty string on any failure, so callers check login success with empty().
        if (!r || r->status != 200)
            return {};
        return json::parse(r->body)["data"]["token"].get<std::string>();
    }
    static json body(const httplib::Result &r) { return json::parse(r->body); }
    // Envelope with an error message and no data.
    static void expectFailure(const httplib::Result &r, int status, const std::string &message)
    {
        // ASSERT only leaves this helper, so the calling test carries on after a missing response.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status);
        // The whole body must equal the envelope, so a stray data field or extra key fails too.
        EXPECT_EQ(body(r), json({{"message", message}})) << r->body;
    }

    testutil::TempDir dir_;
    std::unique_ptr<httplib::Client> client_;
    static Server *server_;
};

Server *UserRoutes::server_ = nullptr;

using testutil::handMade;
using testutil::seg;

} // namespace

TEST_F(UserRoutes, LoginAndMenu)
{
    auto r = post("/user/login", {{"username", "admin"}, {"password", "1234"}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json b = body(r);
    EXPECT_EQ(b["message"], "OK");
    EXPECT_EQ(b["data"]["username"], "admin");
    const std::string token = b["data"]["token"];
    // The issued token must verify under the configured key at the current time and name the
    // logged-in user.
    const auto claims = verifyToken(token, kTokenKey, unixNow());
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->Username, "admin");
    // The tolerance is zero, so the lifetime must be exactly 604800 s.
    EXPECT_NEAR(static_cast<double>(claims->ExpiresAt - claims->IssuedAt), 168 * 3600, 0);

    r = get("/user/menu", token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // With access control off the menu is disabled, the role is the user's name, and menus is JSON
    // null rather than an empty list.
    EXPECT_EQ(body(r), json({{"data", {{"disabled", true}, {"role", "admin"}, {"menus", nullptr}}},
                             {"message", "OK"}}));

    // Form fields bind like JSON.
    r = client_->Post("/user/login", "username=root&password=abcd", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(UserRoutes, LoginFailures)
{
    expectFailure(post("/user/login", {{"username", "admin"}, {"password", "12345"}}), 400, "Login fail");
    expectFailure(post("/user/login", {{"username", "nobody"}, {"password", "1234"}}), 400, "Login fail");
    // An empty object still parses, so it reaches the login check and gets the same "Login fail"
    // as a wrong password.
    expectFailure(post("/user/login", json::object()), 400, "Login fail");
    auto r = client_->Post("/user/login", "{\"username\": ", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // Syntactically broken JSON fails at binding, before the login check, so its message differs
    // from "Login fail".
    EXPECT_NE(body(r)["message"], "Login fail");
    // A number where a string is expected is refused with 400.
    r = post("/user/login", {{"username", 5}, {"password", "1234"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
}

TEST_F(UserRoutes, TokenCheckRefusals)
{
    const std::string good = login("admin", "1234");
    ASSERT_FALSE(good.empty());
    const std::int64_t now = unixNow();
    const json hs = {{"alg", "HS256"}, {"typ", "JWT"}};
    // Each case names the Authorization header to send and the 401 message the guard should return
    // for it.
    const struct {
        const char *name;
        std::optional<std::string> header;
        std::string message;
    } cases[] = {
        {"no header", std::nullopt, "missing or malformed jwt"},
        {"empty header", std::string(), "missing or malformed jwt"},
        {"Bearer prefix", "Bearer " + good, "invalid or expired jwt"},
        {"other key", handMade(hs, {{"username", "admin"}, {"exp", now + 60}}, "OtherKey1234"), "invalid or expired jwt"},
        {"expired", handMade(hs, {{"username", "admin"}, {"exp", now - 1}}, kTokenKey), "invalid or expired jwt"},
        {"not yet valid", handMade(hs, {{"username", "admin"}, {"exp", now + 600}, {"nbf", now + 300}}, kTokenKey),
         "invalid or expired jwt"},
        {"alg none", seg({{"alg", "none"}, {"typ", "JWT"}}) + "." + seg({{"username", "root"}, {"exp", now + 60}}) + ".",
         "invalid or expired jwt"},
        {"alg HS384", handMade({{"alg", "HS384"}}, {{"username", "admin"}, {"exp", now + 60}}, kTokenKey),
         "invalid or expired jwt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every guarded GET route, including the extra /board route, must refuse with the same
        // status and message.
        for (const char *path : {"/user/menu", "/user/registerToken", "/board/GetVersion"})
            expectFailure(get(path, c.header), 401, c.message);
        expectFailure(post("/user/changePwd", {{"oldpassword", "1234"}, {"newpassword", "x"}}, c.header.value_or("")),
                      401, c.header && !c.header->empty() ? c.message : "missing or malformed jwt");
    }
    auto r = get("/board/GetVersion", good);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // The guarded handler echoes the user name from the auth context, which proves the token's
    // username reached it.
    EXPECT_EQ(r->body, "passed admin");
}

TEST_F(UserRoutes, RegisteredTokenRefreshesOnce)
{
    const std::string token = login("admin", "1234");
    // Refreshing is only allowed after registerToken, so the same valid token is refused at first.
    expectFailure(get("/user/refreshToken?token=" + token), 400, "Token no Resister");
    auto r = get("/user/registerToken", token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(body(r), json({{"message", "OK"}}));

    // The token travels in the query string, and the route does not run the Authorization guard.
    r = get("/user/refreshToken?token=" + token); // no Authorization header needed
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(body(r)["data"]["username"], "admin");
    const std::string fresh = body(r)["data"]["token"];
    EXPECT_TRUE(verifyToken(fresh, kTokenKey, unixNow()));
    // A registration is used up by one refresh, so refreshing again fails. Having no token
    // parameter at all gives the same message.
    expectFailure(get("/user/refreshToken?token=" + token), 400, "Token no Resister");
    expectFailure(get("/user/refreshToken"), 400, "Token no Resister");
}

TEST_F(UserRoutes, ChangePasswordRewritesStore)
{
    const std::string token = login("admin", "1234");
    expectFailure(post("/user/changePwd", {{"oldpassword", "0000"}, {"newpassword", "5678"}}, token), 400,
                  "Incorrect password");
    auto r = post("/user/changePwd", {{"oldpassword", "1234"}, {"newpassword", "5678"}}, token);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // The store is read back from disk under the default store key, which proves the change was
    // written and not only held in memory.
    const auto onDisk = decodeStoreFile(testutil::readFile(dir_.file("user.txt")), web::kDefaultStoreKey);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->at("admin").Password, crypto::sha256Hex("5678"));
    EXPECT_EQ(onDisk->at("root").Password, crypto::sha256Hex("abcd"));
    // The old password stops working and the new one works straight away.
    EXPECT_TRUE(login("admin", "1234").empty());
    EXPECT_FALSE(login("admin", "5678").empty());

    // The account vanished while the token is still valid.
    ASSERT_EQ(userStore()->UserDelete("admin"), "");
    expectFailure(post("/user/changePwd", {{"oldpassword", "5678"}, {"newpassword", "1"}}, token), 400,
                  "User not found");
}

TEST_F(UserRoutes, UserManagementClosedWhileAccessControlOff)
{
    const std::string token = login("root", "abcd");
    // With access control off, every user-management route answers "Service Closed!" even to root.
    expectFailure(post("/user/add", {{"username", "bob"}, {"password", "pw"}}, token), 400, "Service Closed!");
    expectFailure(get("/user/list", token), 400, "Service Closed!");
    expectFailure(post("/user/remove", {{"username", "admin"}}, token), 400, "Service Closed!");
    expectFailure(post("/user/resetPwd", {{"username", "admin"}, {"newpassword", "x"}}, token), 400,
                  "Service Closed!");
    // The token guard runs before the closed check, so a request without a header gets 401, not
    // 400.
    expectFailure(post("/user/add", {{"username", "bob"}, {"password", "pw"}}), 401, "missing or malformed jwt");
    EXPECT_FALSE(userStore()->GetUserInfo("bob"));
}

TEST_F(UserRoutes, AccessControlOn)
{
    // p lines grant a role a path or menu with methods; g lines put a user into a role. The test
    // expects removing bob to take his g line out of this file.
    testutil::writeFile(dir_.file("ce/policy.csv"), "p, operator, /board/camera_manage/*, GET|POST\n"
                                                    "p, operator, MENU_camera, GET\n"
                                                    "g, bob, operator\n"
                                                    "g, ann, root\n");
    ASSERT_EQ(loadPolicyFile(dir_.file("ce/policy.csv")), "");
    setAccessControlEnabled(true);
    const std::string root = login("root", "abcd");

    // An empty username is refused before any duplicate check.
    expectFailure(post("/user/add", {{"username", ""}, {"password", "pw"}}, root), 400, "Username is null");
    ASSERT_EQ(post("/user/add", {{"username", "bob"}, {"password", "pw"}}, root)->status, 200);
    ASSERT_EQ(post("/user/add", {{"username", "ann"}, {"password", "pw2"}}, root)->status, 200);
    expectFailure(post("/user/add", {{"username", "bob"}, {"password", "x"}}, root), 400, "UserAlreadyExists");

    auto r = get("/user/list", root);
    ASSERT_EQ(r->status, 200);
    // The expected list is sorted by username, and root itself does not appear in it. Roles come
    // from the g lines loaded above.
    EXPECT_EQ(body(r)["data"], json::parse(R"([{"username":"admin","roles":[]},
                                                {"username":"ann","roles":["root"]},
                                                {"username":"bob","roles":["operator"]}])"));

    const std::string bob = login("bob", "pw");
    r = get("/user/menu", bob);
    // With access control on, the menu is enabled, role holds the user name, and menus lists the
    // names after MENU_ in bob's granted policies.
    EXPECT_EQ(body(r)["data"], json({{"disabled", false}, {"role", "bob"}, {"menus", {"camera"}}}));
    EXPECT_EQ(get("/board/camera_manage/Getallocation", bob)->status, 200);
    // The gateway-style guard answers "Forbidden", while the /user routes answer "Permission
    // denied"; both use 403.
    expectFailure(get("/board/network_settings", bob), 403, "Forbidden");
    expectFailure(get("/user/list", bob), 403, "Permission denied");
    // A root role opens everything.
    const std::string ann = login("ann", "pw2");
    EXPECT_EQ(get("/board/network_settings", ann)->status, 200);
    // A root role reports its menu as disabled, the same as with access control off.
    EXPECT_EQ(body(get("/user/menu", ann))["data"]["disabled"], true);

    expectFailure(post("/user/resetPwd", {{"username", "nobody"}, {"newpassword", "x"}}, root), 400, "User not found");
    EXPECT_EQ(post("/user/resetPwd", {{"username", "bob"}, {"newpassword", "pw9"}}, root)->status, 200);
    EXPECT_FALSE(login("bob", "pw9").empty());

    // Removing the root account is always refused. Other unknown names get "UserNotFound", not
    // "User not found" as resetPwd does.
    expectFailure(post("/user/remove", {{"username", "root"}}, root), 400, "Not allowed");
    expectFailure(post("/user/remove", {{"username", "nobody"}}, root), 400, "UserNotFound");
    EXPECT_EQ(post("/user/remove", {{"username", "bob"}}, root)->status, 200);
    EXPECT_FALSE(userStore()->GetUserInfo("bob"));
    const std::string policy = testutil::readFile(dir_.file("ce/policy.csv"));
    EXPECT_EQ(policy.find("g, bob"), std::string::npos) << policy;
    EXPECT_NE(policy.find("g, ann, root"), std::string::npos) << policy;
}
