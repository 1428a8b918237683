// The real vorelv3-web binary: command line, paths, /version, /exit, body limit, single instance.
#include "service_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <sys/stat.h>

#include <cstdlib>

#include <regex>

using namespace svc;
using nlohmann::json;

namespace {

// Runs the service binary as a separate process per test through the Service and Board fixtures
// and checks its outward behaviour. That covers the version flag, the working folder, log and pid
// file paths, the /version reply, the /exit rules, the body size limit, single-instance locking
// with force, stale pid files and the upgrade hand-over. Each test creates its own Board, whose
// tmp and home folders receive the pid file and the working data. The 10 s client timeouts leave
// room for the 51 MiB uploads. versionId returns an empty string when the service does not answer,
// so a comparison against a real identifier simply fails.
httplib::Client client(int port)
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(std::chrono::seconds(10));
    c.set_write_timeout(std::chrono::seconds(10));
    return c;
}

std::string versionId(int port)
{
    auto r = client(port).Get("/version");
    return r ? json::parse(r->body)["data"]["idcode"].get<std::string>() : std::string();
}

} // namespace

// -v prints exactly three lines: the version, a 40-digit hex commit and a build time. The empty
// tmp and home folders show it exits before creating a pid file or a working folder.
TEST(Service, VersionFlagPrintsBlockAndTouchesNothing)
{
    Board board;
    Service s(board, {"-v"});
    ASSERT_EQ(s.waitExit(), 0);
    EXPECT_TRUE(std::regex_match(s.out(), std::regex("Version    \\| 0\\.0\\.2\n"
                                                     "Git Commit \\| [0-9a-f]{40}\n"
                                                     "Build Time \\| \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n")))
        << s.out();
    EXPECT_TRUE(fs::is_empty(board.tmp));
    EXPECT_TRUE(fs::is_empty(board.home));
}

TEST(Service, PathsVersionAndExit)
{
    Board board;
    const int port = freeLoopbackPort();
    Service s(board, {"-port", std::to_string(port)});
    ASSERT_TRUE(s.waitServing(port)) << s.out() << s.err();

    // The working folder is "<program name>.DATA" under home. The startup output announces it, and
    // it holds the log and a settings.json readable and writable by the owner only.
    const fs::path work = board.home / "vorelv3-web.DATA";
    EXPECT_NE(s.out().find("⇨ workdir " + work.string() + "\n"), std::string::npos) << s.out();
    EXPECT_TRUE(fs::is_regular_file(work / "log" / "vorelv3-web.log"));
    struct stat st {};
    ASSERT_EQ(::stat((work / "settings.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The pid file lives in tmp and holds exactly the process id, with no trailing newline.
    const fs::path pidFile = board.tmp / "vorelv3-web.pid";
    EXPECT_EQ(readFile(pidFile), std::to_string(s.pid()));

    auto r = client(port).Get("/version");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN");
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(r->get_header_value("X-XSS-Protection"), "1; mode=block");
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");
    // idcode is 16 letters or digits and stays the same across requests within one run.
    const json body = json::parse(r->body);
    EXPECT_EQ(body["message"], "OK");
    EXPECT_EQ(body["data"]["copyright"], "kelm");
    EXPECT_EQ(body["data"]["version"], "0.0.2");
    const std::string id = body["data"]["idcode"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9]{16}"))) << id;
    EXPECT_EQ(versionId(port), id);

    r = client(port).Get("/no/such/route");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    EXPECT_EQ(json::parse(r->body), json({{"message", "Not Found"}}));

    // Three wrong values for /exit: the next pid, plain text, and the pid with a digit appended.
    // Each gets 200 with body "0" and the service stays up, so the whole number must match, not
    // just a prefix.
    for (const std::string& wrong : {std::to_string(s.pid() + 1), std::string("abc"), std::to_string(s.pid()) + "0"}) {
        r = client(port).Get(("/exit/" + wrong).c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, "0") << wrong;
    }
    EXPECT_EQ(versionId(port), id) << "a wrong pid must not stop the service";

    // The right pid answers "1". The process then exits with 0 and removes its pid file.
    r = client(port).Get(("/exit/" + std::to_string(s.pid())).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "1");
    EXPECT_EQ(s.waitExit(), 0);
    EXPECT_FALSE(fs::exists(pidFile));

    // A new start draws a new instance identifier.
    Service again(board, {"-port", std::to_string(port)});
    ASSERT_TRUE(again.waitServing(port)) << again.err();
    // A second start on the same port draws a fresh idcode.
    EXPECT_NE(versionId(port), id);
    ::kill(again.pid(), SIGTERM);
    // SIGTERM is also a clean stop: exit code 0 and the pid file removed.
    EXPECT_EQ(again.waitExit(), 0);
    EXPECT_FALSE(fs::exists(pidFile));
}

TEST(Service, UpgradeCopyNameUsesOwnLogAndPidFile)
{
    Board board;
    const int port = freeLoopbackPort();
    // argv[0] ends in ".tmp", the name an upgrade copy runs under. The log and pid file take that
    // name, while the working folder stays the one for the plain name.
    const std::string argv0 = (board.root / "extract" / "vorelv3-web.tmp").string();
    Service s(board, {"-port", std::to_string(port)}, argv0);
    ASSERT_TRUE(s.waitServing(port)) << s.err();
    const fs::path work = board.home / "vorelv3-web.DATA";
    EXPECT_NE(s.out().find("⇨ workdir " + work.string() + "\n"), std::string::npos) << s.out();
    EXPECT_TRUE(fs::is_regular_file(work / "log" / "vorelv3-web.tmp.log"));
    EXPECT_EQ(readFile(board.tmp / "vorelv3-web.tmp.pid"), std::to_string(s.pid()));
    EXPECT_FALSE(fs::exists(board.tmp / "vorelv3-web.pid"));
}

TEST(Service, BodyOverLimitGets413BeforeAnyHandler)
{
    Board board;
    const int port = freeLoopbackPort();
    Service s(board, {"-port", std::to_string(port)});
    ASSERT_TRUE(s.waitServing(port));
    // 51 MiB is over the limit on every path tried: a route with only GET, a handler route and
    // /exit all get the same 413 JSON.
    const std::string big(51u * 1024 * 1024, 'x');
    for (const char* path : {"/version", "/user/login", "/exit/1"}) {
        auto r = client(port).Post(path, big, "application/octet-stream");
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 413) << path;
        EXPECT_EQ(json::parse(r->body), json({{"message", "Request Entity Too Large"}}));
    }
    // A declared length over the limit is answered before the client sends the body.
    {
        // A raw socket is used so that only the head and three body bytes are sent while a length
        // of 1 GiB is declared; the 413 must come back without waiting for the rest.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        const std::string head = "POST /user/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\nabc";
        ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        // The 5 s receive timeout ends the read loop if no answer comes. Otherwise the loop stops
        // once the closing "}\n" of the JSON body has arrived, or when the peer closes.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string answer;
        char buf[4096];
        ssize_t n = 0;
        while (answer.find("}\n") == std::string::npos && (n = ::read(fd, buf, sizeof buf)) > 0)
            answer.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        // The reply must begin with the 413 status line and carry the same JSON body after the
        // headers.
        EXPECT_EQ(answer.rfind("HTTP/1.1 413 ", 0), 0u) << answer;
        EXPECT_NE(answer.find("\r\n\r\n{\"message\":\"Request Entity Too Large\"}"), std::string::npos) << answer;
    }
    // Just under the limit reaches the router (no POST route here: 404).
    auto r = client(port).Post("/version", std::string(1024 * 1024, 'x'), "application/octet-stream");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    // The oversized requests did not bring the service down.
    EXPECT_TRUE(s.running());
}

TEST(Service, SingleInstanceAndForce)
{
    Board board;
    const int port = freeLoopbackPort();
    Service first(board, {"-port", std::to_string(port)}, VOREL_WEB_BINARY, "first");
    ASSERT_TRUE(first.waitServing(port));
    const std::string firstId = versionId(port);

    // The second instance asks for a different port, so its refusal is not caused by the port
    // being taken. It exits 1, writes "Already running" to stderr, and logs a tab-separated line
    // with the running PID, its command line and the program name as JSON.
    Service second(board, {"-port", std::to_string(freeLoopbackPort())}, VOREL_WEB_BINARY, "second");
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_NE(second.err().find("Already running"), std::string::npos) << second.err();
    const std::string log = readFile(board.home / "vorelv3-web.DATA" / "log" / "vorelv3-web.log");
    EXPECT_TRUE(std::regex_search(log, std::regex("\tAlready running\t\\{\"PID\":\"" + std::to_string(first.pid()) +
                                                  "\",\"CMD\":\"[^\"]*vorelv3-web[^\"]*\",\"ProgramName\":\"vorelv3-web\"\\}\n")))
        << log;
    EXPECT_EQ(versionId(port), firstId);

    // With -f the new start makes the running instance exit through SIGTERM and then serves on the
    // same port with a new idcode.
    Service forced(board, {"-port", std::to_string(port), "-f"}, VOREL_WEB_BINARY, "forced");
    EXPECT_EQ(first.waitExit(), 0) << "the running instance stops on SIGTERM";
    ASSERT_TRUE(forced.waitServing(port)) << forced.err();
    EXPECT_NE(versionId(port), firstId);
    // After a pause, the pid file must name the forced instance, not the one it replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(readFile(board.tmp / "vorelv3-web.pid"), std::to_string(forced.pid()));
}

TEST(Service, StalePidFileIsIgnored)
{
    // A number that now belongs to an unrelated process (this test), no process, and no number.
    for (const std::string& content : {std::to_string(::getpid()), std::string("999999999"), std::string("garbage\n")}) {
        Board board;
        std::ofstream(board.tmp / "vorelv3-web.pid") << content;
        const int port = freeLoopbackPort();
        Service s(board, {"-port", std::to_string(port)});
        ASSERT_TRUE(s.waitServing(port)) << content << s.err();
        EXPECT_EQ(readFile(board.tmp / "vorelv3-web.pid"), std::to_string(s.pid()));
    }
}

// /exit from an address that is not loopback: run inside a network namespace of our own, where
// a private address on its loopback interface reaches the service without leaving the namespace.
TEST(Service, ExitRefusedForNonLoopbackCaller)
{
    // The namespace is entered in a forked child, so unshare leaves the test process's network
    // alone. The child reports through its exit code, and 77 means the namespace could not be set
    // up, which the parent turns into a skip.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(77);
        if (std::system("ip link set lo up && ip addr add 10.77.0.1/32 dev lo") != 0)
            ::_exit(77);
        // Each failed step returns its own code, from 2 to 5, matching the parent's message.
        // Running the steps in a lambda lets the Board and Service destructors run before _exit,
        // which would skip them.
        const int code = [] {
            Board board;
            const int port = freeLoopbackPort();
            Service s(board, {"-port", std::to_string(port)});
            if (!s.waitServing(port))
                return (2);
            const std::string exitPath = "/exit/" + std::to_string(s.pid());
            httplib::Client outside("10.77.0.1", port);
            auto r = outside.Get(exitPath.c_str());
            if (!r || r->status != 403 || json::parse(r->body) != json({{"message", "Forbidden"}}))
                return (3);
            // After the 403 the service must still be up with its pid file. A loopback /exit from
            // inside the same namespace then stops it.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (!s.running() || !fs::exists(board.tmp / "vorelv3-web.pid"))
                return (4);
            r = client(port).Get(exitPath.c_str());
            if (!r || r->body != "1" || s.waitExit() != 0)
                return (5);
            return 0;
        }();
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot create a network namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not refused with 403, 4: service stopped, 5: loopback exit failed";
}

// Upgrade mode: the copy named "<name>.tmp" stops the old instance through the stop URL, installs
// "<name>" from its own folder over the target keeping its mode, starts the start command, exits 0.
TEST(Service, UpgradeHandOver)
{
    // Three states of the old instance: it stops on the stop URL, the stop URL points at an unused
    // port, or the URL carries a wrong pid so /exit answers "0".
    enum class Old { AcceptsStop, Unreachable, RefusesStop };
    for (const Old old : {Old::AcceptsStop, Old::Unreachable, Old::RefusesStop}) {
        Board board;
        const fs::path extract = board.root / "extract";
        fs::create_directories(extract);
        // The extract folder holds the upgrade copy under its .tmp name, with the new program
        // beside it at mode 0750. target holds the old program.
        fs::copy_file(VOREL_WEB_BINARY, extract / "vorelv3-web.tmp");
        std::ofstream(extract / "vorelv3-web") << "new program";
        fs::permissions(extract / "vorelv3-web", fs::perms(0750));
        const fs::path target = board.root / "installed";
        std::ofstream(target) << "old program";
        const fs::path marker = board.root / "started";

        const int port = freeLoopbackPort();
        Service running(board, {"-port", std::to_string(port)}, VOREL_WEB_BINARY, "old");
        ASSERT_TRUE(running.waitServing(port));
        const pid_t stopPid = old == Old::RefusesStop ? running.pid() + 1 : running.pid();
        const int stopPort = old == Old::Unreachable ? freeLoopbackPort() : port;
        const std::string ukill = "http://127.0.0.1:" + std::to_string(stopPort) + "/exit/" + std::to_string(stopPid);
        // argv[0] is the .tmp copy inside extract. -ukill gives the stop URL, -uex a start command
        // that writes the marker, and -utarget the file to replace.
        Service upgrade(board,
                        {"-u", "-ukill", ukill, "-uex", "echo started > '" + marker.string() + "'", "-utarget",
                         target.string()},
                        (extract / "vorelv3-web.tmp").string(), "upgrade", (extract / "vorelv3-web.tmp").string());
        // Upgrade exits 0 in all three cases. When the stop is refused, the target keeps the old
        // program, the start command never runs and the old instance stays up.
        EXPECT_EQ(upgrade.waitExit(), 0);
        if (old == Old::RefusesStop) {
            EXPECT_EQ(readFile(target), "old program");
            EXPECT_FALSE(fs::exists(marker));
            EXPECT_TRUE(running.running());
            continue;
        }
        // When the old instance stopped or was unreachable, the target gets the new bytes and the
        // 0750 mode. The marker is polled for up to 2 s because the start command may finish after
        // upgrade has exited.
        EXPECT_EQ(readFile(target), "new program");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0750));
        for (int i = 0; i < 100 && !fs::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(readFile(marker), "started\n");
        if (old == Old::AcceptsStop) {
            EXPECT_EQ(running.waitExit(), 0);
        }
        EXPECT_FALSE(fs::exists(board.tmp / "vorelv3-web.tmp.pid")) << "the upgrade copy never records a pid";
    }
}
