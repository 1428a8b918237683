/*
 * Board creates a scratch root with "oem" and "tmp" folders, which Service passes to the child as
 * HOME and TMPDIR. The child gets only those two and a fixed PATH, and its stdout and stderr go to
 * "<tag>.out" and "<tag>.err" under the root, so the Board must outlive the Service. After
 * spawning, tests poll waitServing or waitExit. Both update exited_ once the child is reaped, and
 * the destructor then skips its SIGKILL.
 */
#pragma once
// Starts the real vorelv3-web under a temporary HOME and TMPDIR on a free loopback port.

#include "freeport.h"
#include "tmpdir.h"

#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace svc {

namespace fs = std::filesystem;

using testutil::freeLoopbackPort;
using testutil::readFile;

struct Board {
    fs::path root, home, tmp;
    Board()
    {
        char tmpl[] = "/tmp/tst_web_service.XXXXXX";
        root = ::mkdtemp(tmpl);
        home = root / "oem";
        tmp = root / "tmp";
        fs::create_directories(home);
        fs::create_directories(tmp);
    }
    ~Board() { fs::remove_all(root); }
};

class Service {
public:
    // argv0 can differ from exe, so a test can run the same binary under another program name.
    Service(const Board& board, std::vector<std::string> args, std::string argv0 = VOREL_WEB_BINARY,
            std::string tag = "svc", std::string exe = VOREL_WEB_BINARY)
        : out_(board.root / (tag + ".out")), err_(board.root / (tag + ".err"))
    {
        std::vector<std::string> env = {"HOME=" + board.home.string(), "TMPDIR=" + board.tmp.string(), "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // args hold only the options, so the program name is put in front to form argv[0].
        args.insert(args.begin(), argv0);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These opens run in the child, so fd 1 and fd 2 point at the files before the program
        // starts.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Service()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

    // Exit status, or -1 when it did not end within the time.
    int waitExit(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // A normal exit gives its exit code; death by signal gives 128 plus the signal
                // number, so SIGKILL yields 137.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool running()
    {
        if (exited_)
            return false;
        int status = 0;
        // Reaps the child if it has ended, so the destructor won't kill or wait on it again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            return false;
        }
        return true;
    }
    // Waits until /version answers.
    bool waitServing(int port, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        // Polling stops early once the process has exited, instead of waiting out the limit.
        while (std::chrono::steady_clock::now() < end && running()) {
            httplib::Client c("127.0.0.1", port);
            // A new client with a 200 ms connect timeout is made on each attempt, so one refused
            // connect does not stall the loop.
            c.set_connection_timeout(std::chrono::milliseconds(200));
            if (auto r = c.Get("/version"); r && r->status == 200)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }
    std::string out() const { return readFile(out_); }
    std::string err() const { return readFile(err_); }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

} // namespace svc
