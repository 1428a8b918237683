// The built web service as a process: login against the accounts made from settings.json, the
// store file it writes, tokens dying with a restart, and refusal to start on a broken store.
#include "freeport.h"
#include "runprog.h"
#include "tmpdir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using nlohmann::json;

namespace {

// Hashes through the openssl tool as an independent reference. The -r output starts with the 64
// hex digits of the digest, which substr keeps.
std::string sha256Hex(const std::string &text, const testutil::TempDir &dir)
{
    testutil::writeFile(dir.file("hash.in"), text);
    const auto r = testutil::runProgram({"openssl", "dgst", "-sha256", "-r", dir.file("hash.in")});
    return r.out.substr(0, 64);
}

// Two lowercase hex digits per byte, high nibble first; byte 0x4A gives "4a". openssl's -K and -iv
// flags take keys in this form.
std::string hexOf(const std::string &s)
{
    static const char *d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

class ServiceProcess {
public:
    ServiceProcess(const std::string &home, int port) : home_(home), port_(port)
    {
        const char *build = std::getenv("VOREL_BUILD_DIR");
        // The build directory comes from the environment, falling back to the current directory.
        const std::string program = std::string(build ? build : ".") + "/web/vorelv3-web";
        const std::string tmp = home + "/tmp";
        ::mkdir(tmp.c_str(), 0700);
        // The child process sends stdout and stderr to service.out in append mode, so output from
        // a restart lands after the first run's. HOME and TMPDIR point into the test's home, so
        // the service keeps all its data there.
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open((home + "/service.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const std::string portText = std::to_string(port);
            ::execl(program.c_str(), program.c_str(), "-port", portText.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
    }
    ~ServiceProcess() { stop(); }

    // True once the port answers; false when the process ended first (exitStatus() tells how).
    bool waitServing()
    {
        // Each round first checks whether the child has already exited, so a crash returns false
        // at once instead of polling for the full 20 s.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (reap(false))
                return false;
            httplib::Client c("127.0.0.1", port_);
            // A 200 ms connection timeout keeps each probe short while the port is not yet
            // listening.
            c.set_connection_timeout(0, 200000);
            if (auto r = c.Get("/version"); r && r->status == 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits up to 20 s for the process to end by itself.
    std::optional<int> waitExit()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if (reap(false))
                return status_;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    void stop()
    {
        // SIGTERM gives the service a chance to shut down cleanly. Only if it is still running
        // after 20 s is it killed and reaped with a blocking wait.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGTERM);
            if (!waitExit()) {
                ::kill(pid_, SIGKILL);
                reap(true);
            }
        }
    }

private:
    bool reap(bool block)
    {
        // reaped_ guards against calling waitpid again on a pid that was already collected.
        if (reaped_)
            return true;
        int st = 0;
        if (::waitpid(pid_, &st, block ? 0 : WNOHANG) == pid_) {
            reaped_ = true;
            // A process ended by a signal has no exit code and records -1, so status 1 really
            // means a normal exit with 1.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        return reaped_;
    }

    std::string home_;
    int port_;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = -1;
};

httplib::Result login(int port, const std::string &user, const std::string &password)
{
    httplib::Client c("127.0.0.1", port);
    return c.Post("/user/login", json({{"username", user}, {"password", password}}).dump(), "application/json");
}

httplib::Result menu(int port, const std::string &authorization)
{
    httplib::Client c("127.0.0.1", port);
    return c.Get("/user/menu", httplib::Headers{{"Authorization", authorization}});
}

} // namespace

TEST(UserService, FirstStartLoginStoreFileAndRestart)
{
    testutil::TempDir home;
    // The service keeps its data in this directory under HOME.
    const std::string data = home.file("vorelv3-web.DATA");
    const int port = testutil::freeLoopbackPort();
    std::string token;
    json settings;
    {
        ServiceProcess svc(home.path(), port);
        ASSERT_TRUE(svc.waitServing()) << testutil::readFile(home.file("service.out"));
        // settings.json is generated on first start. The test reads the passwords from it instead
        // of knowing them in advance.
        settings = json::parse(testutil::readFile(data + "/settings.json"));
        const std::string rootPw = settings["rootPassword"], adminPw = settings["adminPassword"];
        EXPECT_TRUE(std::all_of(rootPw.begin(), rootPw.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
        EXPECT_TRUE(std::all_of(adminPw.begin(), adminPw.end(), [](char c) { return c >= '0' && c <= '9'; }));

        auto r = login(port, "admin", adminPw);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
        token = json::parse(r->body)["data"]["token"];
        r = menu(port, token);
        ASSERT_TRUE(r);
        EXPECT_EQ(json::parse(r->body)["data"], json({{"disabled", true}, {"role", "admin"}, {"menus", nullptr}}));
        r = menu(port, "Bearer " + token);
        // The service also refuses a "Bearer " prefix and returns the guard's JSON message.
        EXPECT_EQ(r->status, 401);
        EXPECT_EQ(json::parse(r->body), json({{"message", "invalid or expired jwt"}}));

        // The store file opens with the stock tool and the configured key.
        const std::string keyHex = hexOf(settings["storeKey"].get<std::string>());
        // The key's hex form serves as both key and IV, and -a -A reads the file as a single line
        // of Base64.
        const auto dec = testutil::runProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-K", keyHex, "-iv", keyHex,
                                               "-a", "-A", "-in", data + "/user.txt"});
        ASSERT_EQ(dec.status, 0);
        const json store = json::parse(dec.out);
        EXPECT_EQ(store, json({{"users",
                                {{"admin", {{"password", sha256Hex(adminPw, home)}, {"username", "admin"}}},
                                 {"root", {{"password", sha256Hex(rootPw, home)}, {"username", "root"}}}}}}));
        // The first start also creates an access-control policy file next to the store.
        EXPECT_TRUE(std::filesystem::exists(data + "/ce/policy.csv"));
        struct stat st {};
        ASSERT_EQ(::stat((data + "/user.txt").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
        // No secret in the service's output or log.
        const std::string logs = testutil::readFile(home.file("service.out")) +
                                 testutil::readFile(data + "/log/vorelv3-web.log");
        // Neither the token nor the admin password may appear in the captured console output or
        // the log file.
        EXPECT_EQ(logs.find(token), std::string::npos);
        EXPECT_EQ(logs.find(adminPw), std::string::npos);
    }
    // Same home and port, so the second process reads the settings and store written by the first.
    ServiceProcess again(home.path(), port);
    ASSERT_TRUE(again.waitServing()) << testutil::readFile(home.file("service.out"));
    auto r = menu(port, token);
    ASSERT_TRUE(r);
    // The old token was issued before the restart and is now refused. The stored accounts survive,
    // so root still logs in with its password.
    EXPECT_EQ(r->status, 401) << "a token from before the restart";
    EXPECT_EQ(login(port, "root", settings["rootPassword"])->status, 200);
}

TEST(UserService, BrokenStoreStopsStartAndIsKept)
{
    testutil::TempDir home;
    const std::string data = home.file("vorelv3-web.DATA");
    const int port = testutil::freeLoopbackPort();
    {
        ServiceProcess svc(home.path(), port);
        ASSERT_TRUE(svc.waitServing()) << testutil::readFile(home.file("service.out"));
    }
    const std::string full = testutil::readFile(data + "/user.txt");
    // Two kinds of damage: the valid file without its last 8 characters, and text that is not a
    // store at all. The first start above wrote the file being damaged.
    for (const std::string &broken : {full.substr(0, full.size() - 8), std::string("garbage!")}) {
        testutil::writeFile(data + "/user.txt", broken);
        ServiceProcess svc(home.path(), port);
        const auto status = svc.waitExit();
        // If the service is still running after 20 s, the assertion fails and svc's destructor
        // kills it.
        ASSERT_TRUE(status) << "the service must not serve on an unreadable store";
        EXPECT_EQ(*status, 1);
        // The service must not overwrite the damaged store, and must log the parse failure.
        EXPECT_EQ(testutil::readFile(data + "/user.txt"), broken);
        EXPECT_NE(testutil::readFile(data + "/log/vorelv3-web.log").find("Unmarshal"), std::string::npos);
    }
}
