// Pure logic of the web service core: options, envelope, process list, settings file, log lines.
#include "bodylimit.h"
#include "config.h"
#include "fileutil.h"
#include "log.h"
#include "process.h"
#include "response.h"
#include "server.h"
#include "settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A scratch folder for one test, removed with everything in it on destruction.
struct TempDir {
    fs::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/tst_web_core.XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// args[0] stands for the program path. Whatever parseCommandLine writes to its error stream is
// returned through errors when that pointer is given.
web::Config parse(std::vector<std::string> args, std::string* errors = nullptr)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream err;
    web::Config cfg = web::parseCommandLine(static_cast<int>(argv.size()), argv.data(), err);
    if (errors)
        *errors = err.str();
    return cfg;
}

} // namespace

TEST(Options, GoStyleSingleDash)
{
    // Mixes "-opt value", "-opt=value" and a double-dash "--utarget". programName is the last path
    // component of argv[0], with ".tmp" kept.
    const web::Config cfg = parse({"/oem/usr/bin/vorelv3-web.tmp", "-port", "8080", "-dev", "-f", "-u", "-ukill",
                                   "http://localhost/exit/5", "-uex=/x/vorelv3-web -f", "--utarget", "/oem/usr/bin/vorelv3-web"});
    EXPECT_EQ(cfg.programName, "vorelv3-web.tmp");
    EXPECT_EQ(cfg.port, 8080);
    EXPECT_TRUE(cfg.dev);
    EXPECT_TRUE(cfg.force);
    EXPECT_TRUE(cfg.upgrade);
    EXPECT_FALSE(cfg.showVersion);
    EXPECT_EQ(cfg.ukill, "http://localhost/exit/5");
    EXPECT_EQ(cfg.uex, "/x/vorelv3-web -f");
    EXPECT_EQ(cfg.utarget, "/oem/usr/bin/vorelv3-web");
    // argString joins all arguments after the program with single spaces. For example,
    // "-uex=/x/vorelv3-web -f" appears as it was given, so the boundary inside that value is lost.
    EXPECT_EQ(cfg.argString, "-port 8080 -dev -f -u -ukill http://localhost/exit/5 -uex=/x/vorelv3-web -f --utarget "
                             "/oem/usr/bin/vorelv3-web");
}

TEST(Options, BadOptionsAreReportedAndIgnored)
{
    struct Case {
        std::vector<std::string> args;
        int port;
        bool dev;
    };
    // The port defaults to 80. A bad value, an unknown option, a bad "-dev=maybe" or a missing
    // value each print usage text, while options that do parse still apply: "-dev" after "-nosuch"
    // sets dev, and "-port=90" after the bad dev value sets 90.
    const Case cases[] = {
        {{"w", "-port", "abc"}, 80, false},
        {{"w", "-nosuch", "-dev"}, 80, true},
        {{"w", "-dev=maybe", "-port=90"}, 90, false},
        {{"w", "-port"}, 80, false},
    };
    for (const auto& c : cases) {
        std::string errors;
        const web::Config cfg = parse(c.args, &errors);
        EXPECT_EQ(cfg.port, c.port) << c.args[1];
        EXPECT_EQ(cfg.dev, c.dev) << c.args[1];
        EXPECT_NE(errors.find("Usage of w:"), std::string::npos) << c.args[1];
        EXPECT_NE(errors.find("development mode"), std::string::npos);
    }
    std::string errors;
    // -v sets showVersion and prints nothing.
    EXPECT_EQ(parse({"w", "-v"}, &errors).showVersion, true);
    EXPECT_EQ(errors, "");
}

TEST(Options, TmpSuffix)
{
    // Only a trailing ".tmp" is removed, and a name that is just ".tmp" is kept whole.
    EXPECT_EQ(web::stripTmpSuffix("vorelv3-web.tmp"), "vorelv3-web");
    EXPECT_EQ(web::stripTmpSuffix("/oem/x/vorelv3-web.tmp"), "/oem/x/vorelv3-web");
    EXPECT_EQ(web::stripTmpSuffix("vorelv3-web"), "vorelv3-web");
    EXPECT_EQ(web::stripTmpSuffix(".tmp"), ".tmp");
}

TEST(Envelope, Rules)
{
    struct Case {
        web::Response r;
        int status;
        std::string body;
    };
    web::Response withData = web::Response::ok({{"a", 1}});
    // Code 0 in fail() renders as status 500, as the cases show.
    web::Response error = web::Response::fail(0, "disk full");
    web::Response badRequest = web::Response::fail(400, "Login fail");
    web::Response message;
    message.Code = 201;
    message.Message = "made";
    web::Response empty;
    empty.Message = "";
    web::Response numeric;
    numeric.Code = 404;
    // A non-string message is kept as a JSON number, not turned into text.
    numeric.Message = 7;
    const Case cases[] = {
        {web::Response{}, 200, R"({"message":"OK"})"},
        {withData, 200, R"({"data":{"a":1},"message":"OK"})"},
        {error, 500, R"({"message":"disk full"})"},
        {badRequest, 400, R"({"message":"Login fail"})"},
        {message, 201, R"({"message":"made"})"},
        {empty, 200, R"({"message":"OK"})"},
        {numeric, 404, R"({"message":7})"},
    };
    for (const auto& c : cases) {
        const auto out = web::renderResponse(c.r);
        EXPECT_EQ(out.status, c.status);
        // Every rendered body ends with a newline. An empty message and a default Response both
        // render "OK".
        EXPECT_EQ(out.body, c.body + "\n");
    }
    web::Response pretty = web::Response::ok({{"a", 1}});
    pretty.Pretty = true;
    // Pretty output indents with tabs.
    EXPECT_EQ(web::renderResponse(pretty).body, "{\n\t\"data\": {\n\t\t\"a\": 1\n\t},\n\t\"message\": \"OK\"\n}\n");
    EXPECT_EQ(web::reasonPhrase(413), "Request Entity Too Large");
}

TEST(ProcessList, CommandOfPid)
{
    // Two ps layouts. The COMMAND column starts where its header starts, so busybox output keeps
    // "{vorelv3-web}" and the space before the path.
    const std::string procps = "    PID COMMAND\n"
                               "      1 /sbin/init splash\n"
                               "     45 /oem/usr/bin/vorelv3-web -port 80\n"
                               "   4567 /usr/bin/other 45\n";
    const std::string busybox = "PID   USER     TIME  COMMAND\n"
                                "  45 root      0:00 {vorelv3-web} /oem/usr/bin/vorelv3-web\n"
                                " 451 root      0:00 sh\n";
    std::string error;
    auto c = web::commandsForPid(procps, 45, error);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], "/oem/usr/bin/vorelv3-web -port 80");
    // Pid 4 matches neither 45 nor 4567, because the whole PID column must equal the number.
    c = web::commandsForPid(procps, 4, error);
    EXPECT_TRUE(c.empty()) << "a pid must match the PID column exactly";
    c = web::commandsForPid(busybox, 45, error);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], "{vorelv3-web} /oem/usr/bin/vorelv3-web");
    EXPECT_TRUE(error.empty());
    // Output with no COMMAND header gives no result and sets this error text.
    c = web::commandsForPid("PID TTY TIME\n 45 ? 0:00\n", 45, error);
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(error, "not found COMMAND field");
}

TEST(ProcessList, RealPsFindsThisProcess)
{
    std::string error;
    // Runs the real ps on this test process. A pid of 999999999 yields an empty name.
    const std::string command = web::GetPnameByPid(::getpid(), &error);
    EXPECT_EQ(error, "");
    EXPECT_NE(command.find("tst_web_core_unit"), std::string::npos) << command;
    EXPECT_EQ(web::GetPnameByPid(999999999, &error), "");
}

TEST(Exec, OutputAndStatus)
{
    // Arguments go to printf without a shell, so "a b" stays one argument and "$HOME" is not
    // expanded.
    auto r = web::ExecCommand("printf", {"%s|%s", "a b", "$HOME"});
    EXPECT_EQ(r.output, "a b|$HOME");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.error, "");
    // A non-zero exit status fills error as well as exitStatus.
    r = web::ExecCommand("false", {});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_FALSE(r.error.empty());
    r = web::ExecCommand("/nonexistent/program", {});
    EXPECT_FALSE(r.error.empty());
}

TEST(Settings, CreatedOnceWithPrivateModeAndKeptAfterwards)
{
    TempDir dir;
    // On first load, the settings file is created with generated values: a 16-character
    // packageKey, four lowercase letters for root, four digits for admin, and a 12-character
    // alphanumeric devTokenKey.
    const auto s = web::loadOrCreateSettings(dir.path.string());
    EXPECT_EQ(s.storeKey, web::kDefaultStoreKey);
    EXPECT_EQ(s.packageKey.size(), 16u);
    EXPECT_TRUE(std::regex_match(s.rootPassword, std::regex("[a-z]{4}")));
    EXPECT_TRUE(std::regex_match(s.adminPassword, std::regex("[0-9]{4}")));
    EXPECT_TRUE(std::regex_match(s.devTokenKey, std::regex("[a-zA-Z0-9]{12}")));
    EXPECT_EQ(s.devBoardTarget, "127.0.0.1:1770");
    const fs::path file = dir.path / "settings.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second load reads the file back and returns the same generated values.
    const auto again = web::loadOrCreateSettings(dir.path.string());
    EXPECT_EQ(again.rootPassword, s.rootPassword);
    EXPECT_EQ(again.adminPassword, s.adminPassword);
    EXPECT_EQ(again.devTokenKey, s.devTokenKey);
    // No temporary files left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(Settings, MissingKeysFilledOthersKept)
{
    TempDir dir;
    const fs::path file = dir.path / "settings.json";
    // A partial file with an unknown "extra" key and mode 0644 is loaded.
    std::ofstream(file) << R"({"adminPassword":"9999","devBoardTarget":"127.0.0.1:9","extra":true})";
    ::chmod(file.c_str(), 0644);
    // Values already present are kept and missing keys are generated and written in. "extra"
    // survives, and the mode is tightened to 0600.
    const auto s = web::loadOrCreateSettings(dir.path.string());
    EXPECT_EQ(s.adminPassword, "9999");
    EXPECT_EQ(s.devBoardTarget, "127.0.0.1:9");
    const auto j = nlohmann::json::parse(*web::readWholeFile(file.string()));
    EXPECT_EQ(j["extra"], true);
    EXPECT_EQ(j["rootPassword"], s.rootPassword);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Settings, BadFileIsRefusedAndLeftUntouched)
{
    // Not JSON, an array, a short storeKey, a numeric packageKey and a short devTokenKey each
    // throw SettingsError.
    const char* bad[] = {"{not json", "[1,2]", R"({"storeKey":"short"})", R"({"packageKey":12})",
                         R"({"devTokenKey":"abc"})"};
    for (const char* text : bad) {
        TempDir dir;
        const fs::path file = dir.path / "settings.json";
        std::ofstream(file) << text;
        EXPECT_THROW(web::loadOrCreateSettings(dir.path.string()), web::SettingsError) << text;
        // A refused file is left byte for byte as it was.
        EXPECT_EQ(*web::readWholeFile(file.string()), text);
    }
}

TEST(Files, AtomicWriteReplacesWholeFile)
{
    TempDir dir;
    const std::string path = (dir.path / "f.txt").string();
    ASSERT_TRUE(web::writeFileAtomic(path, "first version, long", 0640));
    // The shorter second write leaves exactly "second", with no tail from the first version.
    ASSERT_TRUE(web::writeFileAtomic(path, "second", 0640));
    EXPECT_EQ(*web::readWholeFile(path), "second");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::string error;
    // Writing into a folder that does not exist returns false with a reason and leaves only f.txt
    // in the directory.
    EXPECT_FALSE(web::writeFileAtomic((dir.path / "no/such/dir/f").string(), "x", 0600, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(Peer, LoopbackAddresses)
{
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},   {"127.10.20.30", true}, {"::1", true},          {"::ffff:127.0.0.1", true},
        {"10.0.0.1", false},   {"192.168.1.20", false}, {"::ffff:10.1.1.1", false}, {"fe80::1", false},
        {"0.0.0.0", false},    {"localhost", false},   {"", false},
    };
    for (const auto& [address, loopback] : cases)
        EXPECT_EQ(web::isLoopbackAddress(address), loopback) << address;
}

TEST(Log, LineFormatAndLevels)
{
    TempDir dir;
    const std::string file = (dir.path / "log" / "svc.log").string();
    // Logging to a file in a "log" folder that does not exist yet. Passing false suppresses info
    // lines.
    web::initLogger(false, file);
    web::logInfo("not written in production");
    web::logWarn("disk low", {{"free", 12}, {"call", "statvfs"}});
    web::logError("plain");
    web::flushLog();
    const std::string text = *web::readWholeFile(file);
    EXPECT_EQ(text.find("not written"), std::string::npos);
    // Each line is a bracketed timestamp, a tab, the level in ANSI colour (33 for WARN, 31 for
    // ERROR), the source file and line, and the message. Fields, when given, follow after a tab as
    // compact JSON in the order given.
    const std::regex line1(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\]\t\x1b\[33mWARN\x1b\[0m\tcore/tst_core_unit\.cpp:\d+\t)"
                           R"(disk low\t\{"free":12,"call":"statvfs"\}\n)");
    const std::regex line2(R"(\[[^\]]+\]\t\x1b\[31mERROR\x1b\[0m\tcore/tst_core_unit\.cpp:\d+\tplain\n)");
    // Splits just after the first newline, so line1 and line2 each match one whole line.
    const auto split = text.find('\n') + 1;
    EXPECT_TRUE(std::regex_match(text.substr(0, split), line1)) << text;
    EXPECT_TRUE(std::regex_match(text.substr(split), line2)) << text;
}

TEST(Log, OldRotatedFilesPruned)
{
    TempDir dir;
    const fs::path log = dir.path / "svc.log";
    // All five files are aged four days, then svc.3.log is written fresh.
    for (const char* name : {"svc.log", "svc.1.log", "svc.2.log", "svc.x.log", "other.1.log"}) {
        std::ofstream(dir.path / name) << "x";
        fs::last_write_time(dir.path / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 4));
    }
    std::ofstream(dir.path / "svc.3.log") << "recent";
    // The four-day-old numbered rotations of svc.log go. The live log, the non-numeric
    // "svc.x.log", another log's rotation and the fresh svc.3.log stay.
    web::pruneOldLogs(log.string(), 3);
    EXPECT_TRUE(fs::exists(log));
    EXPECT_FALSE(fs::exists(dir.path / "svc.1.log"));
    EXPECT_FALSE(fs::exists(dir.path / "svc.2.log"));
    EXPECT_TRUE(fs::exists(dir.path / "svc.3.log"));
    EXPECT_TRUE(fs::exists(dir.path / "svc.x.log"));
    EXPECT_TRUE(fs::exists(dir.path / "other.1.log"));
}

TEST(Paths, DerivedFromHomeAndProgramName)
{
    TempDir dir;
    // HOME is saved so it can be restored after the cases change it.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        std::string home;
        bool dev;
        std::string program;
        std::string workDir;
        std::string logFile;
        int port;
    };
    const std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
    const std::string h = dir.path.string();
    // The work folder is "<program without .tmp>.DATA" under HOME, and a trailing slash in HOME
    // gives the same path. The log file keeps the full program name. Dev mode turns port 8080 into
    // 1323. An empty HOME falls back to the folder of the test executable.
    const Case cases[] = {
        {h, false, "vorelv3-web", h + "/vorelv3-web.DATA", h + "/vorelv3-web.DATA/log/vorelv3-web.log", 8080},
        {h + "/", true, "vorelv3-web.tmp", h + "/vorelv3-web.DATA", h + "/vorelv3-web.DATA/log/vorelv3-web.tmp.log", 1323},
        {"", false, "svc", self + "/svc.DATA", self + "/svc.DATA/log/svc.log", 8080},
    };
    for (const auto& c : cases) {
        ::setenv("HOME", c.home.c_str(), 1);
        web::Config cfg;
        cfg.programName = c.program;
        cfg.dev = c.dev;
        cfg.port = 8080;
        std::string error;
        ASSERT_TRUE(web::deriveRuntimePaths(cfg, error)) << error;
        EXPECT_EQ(cfg.workDir, c.workDir);
        EXPECT_EQ(cfg.logFile, c.logFile);
        EXPECT_EQ(cfg.port, c.port);
        EXPECT_TRUE(fs::is_directory(cfg.workDir));
        EXPECT_EQ(cfg.programPath, fs::read_symlink("/proc/self/exe").string());
        // JoinOpsPath reads the config set here, and it creates the subfolder as well as joining
        // the path.
        web::setConfig(cfg);
        EXPECT_EQ(web::JoinOpsPath("upload", "x.bin"), c.workDir + "/upload/x.bin");
        EXPECT_TRUE(fs::is_directory(c.workDir + "/upload"));
    }
    // The empty-HOME case wrote beside the test binary, so that folder is removed here.
    fs::remove_all(self + "/svc.DATA");
    ::setenv("HOME", oldHome.c_str(), 1);
}

TEST(BodyLimit, ScannerFollowsRequestsOnOneConnection)
{
    using V = web::RequestHeadScanner::Verdict;
    const std::string small = "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello";
    const std::string get = "GET /b HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string big = "POST /upload HTTP/1.1\r\ncontent-length:  101\r\n\r\nxx";

    // Whole stream at once, and the same stream one byte at a time.
    for (const std::size_t step : {std::size_t(10000), std::size_t(1)}) {
        // 100 is the body limit. Content-Length 101 is one byte over it.
        web::RequestHeadScanner s(100);
        // The stream is a 5-byte POST, a stray CRLF, a GET without body, the POST again, and then
        // the oversized upload, whose header name is lowercase with two spaces before the value.
        const std::string stream = small + "\r\n" + get + small + big;
        V last = V::Fine;
        std::size_t at = 0;
        // Feeding stops at the first verdict other than Fine, whether the stream arrives whole or
        // one byte at a time.
        for (; at < stream.size() && last == V::Fine; at += step)
            last = s.feed(stream.data() + at, std::min(step, stream.size() - at));
        // target() and method() report the request that tripped the limit, and the scanner goes
        // inactive after the verdict.
        EXPECT_EQ(last, V::TooLarge) << step;
        EXPECT_EQ(s.target(), "/upload");
        EXPECT_EQ(s.method(), "POST");
        EXPECT_FALSE(s.active());
    }
    // Body bytes that look like a head are not taken for one.
    web::RequestHeadScanner s(100);
    // The body bytes after the first head contain a fake head with Content-Length 999. They are
    // counted as body, so the verdict stays Fine.
    const std::string tricky = "POST /a HTTP/1.1\r\nContent-Length: 40\r\n\r\nPOST /x HTTP/1.1\r\nContent-Length: 999\r\n\r\n";
    EXPECT_EQ(s.feed(tricky.data(), tricky.size()), V::Fine);
    EXPECT_TRUE(s.active());
    // At the limit is fine; chunked or odd lengths leave the check to the parser.
    const std::pair<std::string, bool> heads[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", false},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 500\r\n\r\n", false},
    };
    // A length of exactly 100 passes and the scanner stays active. Chunked encoding, a negative
    // length and two differing Content-Length headers also pass, but turn the scanner inactive.
    for (const auto& [head, active] : heads) {
        web::RequestHeadScanner h(100);
        EXPECT_EQ(h.feed(head.data(), head.size()), V::Fine) << head;
        EXPECT_EQ(h.active(), active) << head;
    }
}
