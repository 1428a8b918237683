/*
 * Starts the built web service as a child process with its own HOME and TMPDIR, then drives it
 * over HTTP on loopback. The call order is: enterPrivateNetwork once in main, then TempRoot for
 * the home and tmp folders, writeSettings into that home, WebService::start, waitForIdcode until
 * the service answers, and login for a token. WebService tracks only the process it spawned, so
 * stop also reads the pid file in TMPDIR to reach an instance restarted by the service itself.
 * waitForIdcode with notThis detects such a restart by waiting for a different idcode.
 */
#pragma once
// Runs the real web service for system tests and benchmarks, inside a private network namespace
// so the fixed ports (the panel API on 1770) are this process's own.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace webtest {

namespace fs = std::filesystem;

// writeSettings points devBoardTarget at this port on loopback.
constexpr int kPanelPort = 1770;

// Moves this process into a network namespace of its own with loopback up. Returns the reason
// when that is not possible (no privilege).
inline std::string enterPrivateNetwork()
{
    // Needs privilege to create a namespace. A new network namespace has only a loopback
    // interface, and it starts down.
    if (::unshare(CLONE_NEWNET) != 0)
        return std::string("cannot create a network namespace: ") + std::strerror(errno);
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that setting IFF_UP keeps the others.
    bool ok = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    if (s >= 0)
        ::close(s);
    // An empty string means success; callers test it with empty().
    return ok ? std::string() : std::string("cannot bring loopback up: ") + std::strerror(errno);
}

inline std::string env(const char *name)
{
    const char *v = std::getenv(name);
    // An unset variable yields an empty string. webBinary then becomes "/web/vorelv3-web", which
    // the fixture's exists check reports.
    return v ? v : "";
}

inline std::string buildDir() { return env("VOREL_BUILD_DIR"); }
inline std::string webBinary() { return buildDir() + "/web/vorelv3-web"; }
inline std::string mkpackageBinary() { return buildDir() + "/tools/mkpackage/mkpackage"; }

// A missing or unreadable file yields an empty string. Callers use that as "not there" for pid
// files and /proc entries.
inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string &path, const std::string &data, unsigned mode = 0644)
{
    // The temporary stream is flushed and closed at the end of this statement, so chmod runs on
    // the complete file. chmod sets the final mode regardless of umask.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    ::chmod(path.c_str(), mode);
}

class TempRoot
{
public:
    // mkdtemp replaces the X's in tmpl in place, giving each instance its own folder. home and tmp
    // are created inside it.
    TempRoot()
    {
        std::string tmpl = (fs::temp_directory_path() / "vorelweb-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
        fs::create_directories(home());
        fs::create_directories(tmp());
    }
    // The error_code overload keeps the destructor from throwing when removal fails.
    ~TempRoot()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const std::string &path() const { return m_path; }
    std::string home() const { return m_path + "/home"; }
    std::string tmp() const { return m_path + "/tmp"; }

private:
    std::string m_path;
};

constexpr const char *kAdminPassword = "4821";

// settings.json with a known admin password, so a test can log in.
inline void writeSettings(const std::string &home, const std::string &programName,
                          const std::string &packageKey)
{
    // packageKey is the key that package manifests must be encoded with; the self-upgrade tests
    // pass kDefaultPackageKey both here and to encodeManifest.
    const std::string dir = home + "/" + programName + ".DATA";
    fs::create_directories(dir);
    nlohmann::json j = {{"storeKey", "Wm7#kQz2%Lp9$vTe"}, {"packageKey", packageKey},
                        {"rootPassword", "qwer"},         {"adminPassword", kAdminPassword},
                        {"devTokenKey", "abcdefghijkl"},  {"devBoardTarget", "127.0.0.1:1770"}};
    writeFile(dir + "/settings.json", j.dump(1), 0600);
}

// One web service process, started directly (not through a shell).
class WebService
{
public:
    WebService(std::string binary, std::string home, std::string tmp, int port)
        : m_binary(std::move(binary)), m_home(std::move(home)), m_tmp(std::move(tmp)), m_port(port)
    {
    }
    ~WebService() { stop(); }

    // The child's environment holds only HOME, TMPDIR and PATH, so its files stay inside the
    // test's temp root. stdout is appended to the log and stderr is duplicated onto it. A true
    // result means only that the spawn succeeded; callers then poll waitForIdcode. posix_spawn,
    // unlike posix_spawnp, needs a full binary path.
    bool start(const std::string &logPath)
    {
        std::vector<std::string> envs{"HOME=" + m_home, "TMPDIR=" + m_tmp, "PATH=/usr/bin:/bin"};
        std::vector<char *> envp;
        for (auto &e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string portArg = std::to_string(m_port);
        std::vector<char *> argv{m_binary.data(), const_cast<char *>("-port"), portArg.data(), nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        int rc = ::posix_spawn(&m_pid, m_binary.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        return rc == 0;
    }

    // Ends the process this object started and any instance that the pid file names.
    void stop()
    {
        // The pid file is named <binary file name>.pid in TMPDIR, the same name leftovers() skips.
        // A process that is not a child cannot be waited on with waitpid, hence waitGone.
        const std::string pidFile = m_tmp + "/" + fs::path(m_binary).filename().string() + ".pid";
        const std::string text = readFile(pidFile);
        if (!text.empty()) {
            pid_t other = static_cast<pid_t>(std::atol(text.c_str()));
            // Requiring more than 1 rules out 0 (what atol returns for junk, and which kill would
            // send to the whole process group) and init.
            if (other > 1 && other != m_pid && ::kill(other, SIGTERM) == 0)
                waitGone(other, std::chrono::seconds(5));
        }
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            waitExit(std::chrono::seconds(5));
        }
    }

    // True once the process this object started has ended.
    bool waitExit(std::chrono::milliseconds timeout)
    {
        // -1 means never started or already reaped.
        if (m_pid <= 0)
            return true;
        auto until = std::chrono::steady_clock::now() + timeout;
        do {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            // ECHILD (nothing left to wait for) is also treated as ended. The do-while polls at
            // least once even with a zero timeout.
            if (r == m_pid || (r < 0 && errno == ECHILD)) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // For a process that is not our child: gone, or a zombie nobody reaps.
    static void waitGone(pid_t pid, std::chrono::milliseconds timeout)
    {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            // The stat line reads "pid (comm) state …". comm may itself contain ')', hence rfind;
            // the state letter sits two characters after the last ')'. An empty read means the
            // process is gone. A zombie counts as gone because only its own parent can reap it.
            const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
            const auto close = stat.rfind(')');
            if (stat.empty() || close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t pid() const { return m_pid; }
    int port() const { return m_port; }

private:
    std::string m_binary, m_home, m_tmp;
    int m_port;
    // Stays -1 until start succeeds and again after waitExit reaps the child.
    pid_t m_pid = -1;
};

// The "idcode" of /version, or "" when nothing answers within the timeout.
inline std::string waitForIdcode(int port, std::chrono::milliseconds timeout,
                                 const std::string &notThis = {})
{
    // Tries at least once. Each attempt may take up to 1 s to connect and 2 s to read, so the call
    // can run past the timeout by about that much.
    auto until = std::chrono::steady_clock::now() + timeout;
    do {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(1, 0);
        c.set_read_timeout(2, 0);
        if (auto res = c.Get("/version"); res && res->status == 200) {
            auto j = nlohmann::json::parse(res->body, nullptr, false);
            if (!j.is_discarded() && j.contains("data")) {
                std::string id = j["data"].value("idcode", "");
                // notThis lets a caller wait for a restarted instance; answers carrying the old
                // idcode are ignored.
                if (!id.empty() && id != notThis)
                    return id;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return {};
}

// Returns an empty string on any failure. The token is used as-is as the Authorization header
// value.
inline std::string login(int port, const std::string &user = "admin",
                         const std::string &password = kAdminPassword)
{
    httplib::Client c("127.0.0.1", port);
    nlohmann::json body = {{"username", user}, {"password", password}};
    auto res = c.Post("/user/login", body.dump(), "application/json");
    if (!res || res->status != 200)
        return {};
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    if (j.is_discarded() || !j.contains("data"))
        return {};
    return j["data"].value("token", "");
}

} // namespace webtest
