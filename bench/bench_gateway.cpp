// Gateway throughput: POST /board/GetVersion through the web service against the same request
// straight to the panel API, same number of concurrent keep-alive clients. Runs the real service
// in a network namespace of its own, first with a minimal stand-in panel API on 127.0.0.1:1770,
// then with the real panel program (VORELV2 on a fresh simulated board) when it is built.
//   bench_gateway [concurrency=8] [seconds=5]
// VOREL_BUILD_DIR names the build folder; VOREL_PANEL_BIN another panel program.
#include "settings.h"
#include "webservice_process.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace webtest;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures
{
    // Successful requests per second over the whole run; stays 0 when no request succeeded.
    double perSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    // Requests that got no response or a status other than 200; their times are left out of the
    // latency figures.
    long errors = 0;
};

// Starts one thread per client, each with its own keep-alive connection, runs them all for the
// given number of seconds, then merges every thread's successful request times into one sorted
// list for the figures.
Figures run(int port, const std::string &path, const httplib::Headers &headers, int concurrency, int seconds)
{
    // Threads spin on go so that none sends before the clock starts. They finish their current
    // request after stop is set.
    std::atomic<bool> go{false}, stop{false};
    // One latency vector per thread, so recording needs no lock. The vectors are only merged after
    // every thread has joined.
    std::vector<std::vector<double>> lat(static_cast<size_t>(concurrency));
    std::atomic<long> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < concurrency; ++i) {
        // Captures i by value so each thread writes only its own vector.
        threads.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            while (!go)
                std::this_thread::yield();
            while (!stop) {
                auto t0 = Clock::now();
                auto res = c.Post(path, headers, "", "text/plain");
                auto t1 = Clock::now();
                // A failed or non-200 request is only counted, so the median and p99 describe
                // successful requests alone.
                if (!res || res->status != 200)
                    ++errors;
                else
                    lat[static_cast<size_t>(i)].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    }
    // Taken just before go, so the window covers the first request of every thread.
    auto t0 = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto &t : threads)
        t.join();
    // Measured after the joins, so requests still in flight when stop was set fall inside the
    // elapsed time they are divided by.
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    std::vector<double> all;
    for (auto &v : lat)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    Figures f;
    f.errors = errors;
    if (!all.empty()) {
        // For example, 40000 successful requests over 5.0 s give 8000 req/s.
        f.perSecond = static_cast<double>(all.size()) / elapsed;
        // The upper middle element: with 4 samples this is index 2.
        f.medianMs = all[all.size() / 2];
        // Index size*99/100, capped at the last element: 1000 samples give index 990, and 50
        // samples give index 49, the maximum.
        f.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return f;
}

void report(const char *label, int concurrency, int seconds, const Figures &direct, const Figures &gateway)
{
    std::printf("%s: POST GetVersion, %d concurrent keep-alive clients, %d s each\n", label, concurrency, seconds);
    std::printf("  direct to panel API : %8.0f req/s  median %.3f ms  p99 %.3f ms  errors %ld\n",
                direct.perSecond, direct.medianMs, direct.p99Ms, direct.errors);
    std::printf("  through /board      : %8.0f req/s  median %.3f ms  p99 %.3f ms  errors %ld\n",
                gateway.perSecond, gateway.medianMs, gateway.p99Ms, gateway.errors);
    // Shows 0 when the direct run had no successful request, which avoids a division by zero.
    std::printf("  throughput ratio (gateway / direct): %.2f  (target >= 0.7)\n",
                direct.perSecond > 0 ? gateway.perSecond / direct.perSecond : 0.0);
    std::fflush(stdout);
}

// Measures the panel API directly, then through the web service's /board path, with the same
// client count. Each measured run follows a one-second warm-up whose figures are dropped. Only the
// gateway path sends the login token as the Authorization header.
void measure(const char *label, int webPort, const std::string &token, int concurrency, int seconds)
{
    const httplib::Headers auth{{"Authorization", token}};
    run(kPanelPort, "/GetVersion", {}, concurrency, 1); // warm-up
    const Figures direct = run(kPanelPort, "/GetVersion", {}, concurrency, seconds);
    run(webPort, "/board/GetVersion", auth, concurrency, 1);
    const Figures gateway = run(webPort, "/board/GetVersion", auth, concurrency, seconds);
    report(label, concurrency, seconds, direct, gateway);
}

// Opens a fresh client every 100 ms until a POST to /GetVersion returns 200, or until the timeout
// passes.
bool panelAnswers(std::chrono::seconds timeout)
{
    auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        httplib::Client c("127.0.0.1", kPanelPort);
        if (auto res = c.Post("/GetVersion", "", "text/plain"); res && res->status == 200)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The real panel program on a fresh simulated board; -1 when it is not there or does not answer.
pid_t startRealPanel(const std::string &bin, const std::string &board)
{
    // The script builds the board folder at the given path; a non-zero exit means no panel is
    // started.
    const std::string make = std::string(VOREL_SOURCE_DIR_DEFAULT) + "/scripts/make-board.sh";
    if (std::system(("bash " + make + " " + board + " >/dev/null").c_str()) != 0)
        return -1;
    // The child gets only these variables, not the bench's own environment.
    std::vector<std::string> envs{"VOREL_BOARD_ROOT=" + board, "HOME=" + board + "/oem",
                                  "QT_QPA_PLATFORM=offscreen",
                                  "PATH=" + std::string(VOREL_SOURCE_DIR_DEFAULT) + "/tools/boardsim/bin:/usr/bin:/bin"};
    // envp and argv point into envs and b, so those strings must stay alive until posix_spawn
    // returns.
    std::vector<char *> envp;
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string b = bin;
    std::vector<char *> argv{b.data(), nullptr};
    const std::string log = board + "/panel.log";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The panel runs with the board folder as its working directory; addchdir_np is a GNU
    // extension.
    posix_spawn_file_actions_addchdir_np(&fa, board.c_str());
    // Standard output is appended to panel.log, and standard error is then duplicated onto it, so
    // both streams land in one log.
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    // If the panel never answers, its log is printed, the process is killed and reaped, and -1 is
    // returned so main skips this measurement.
    if (!panelAnswers(std::chrono::seconds(20))) {
        std::fprintf(stderr, "%s\n", readFile(log).c_str());
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

int main(int argc, char **argv)
{
    const int concurrency = argc > 1 ? std::atoi(argv[1]) : 8;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    // A non-empty string is the reason the private network could not be entered. The bench then
    // reports a skip and exits with 0 instead of failing.
    if (std::string why = enterPrivateNetwork(); !why.empty()) {
        std::printf("bench_gateway skipped: %s\n", why.c_str());
        return 0;
    }
    if (!fs::exists(webBinary())) {
        std::fprintf(stderr, "no web service at %s (set VOREL_BUILD_DIR)\n", webBinary().c_str());
        return 1;
    }

    TempRoot root;
    writeSettings(root.home(), "vorelv3-web", web::kDefaultPackageKey);
    const int port = 8080;
    WebService service(webBinary(), root.home(), root.tmp(), port);
    service.start(root.path() + "/service.log");
    // An empty idcode after 20 s means the service is not serving, so its log is printed.
    if (waitForIdcode(port, std::chrono::seconds(20)).empty()) {
        std::fprintf(stderr, "web service did not start\n%s", readFile(root.path() + "/service.log").c_str());
        return 1;
    }
    // The token is reused for every gateway request in both measurements.
    const std::string token = login(port);

    // The real panel first: its listener wants the port free of old connections.
    std::string panelBin = env("VOREL_PANEL_BIN");
    // Without VOREL_PANEL_BIN, the panel program is looked for inside the build folder.
    if (panelBin.empty())
        panelBin = buildDir() + "/panel/VORELV2";
    if (!fs::exists(panelBin)) {
        std::printf("real panel program: not built (%s), skipped\n", panelBin.c_str());
    } else if (pid_t panel = startRealPanel(panelBin, root.path() + "/board"); panel < 0) {
        std::printf("real panel program: did not answer on %d, skipped\n", kPanelPort);
    } else {
        measure("real panel program (VORELV2)", port, token, concurrency, seconds);
        ::kill(panel, SIGTERM);
        ::waitpid(panel, nullptr, 0);
    }


    {
        // Scoped so the server is destroyed only after its thread has joined, and before the web
        // service is stopped.
        httplib::Server panel;
        panel.set_tcp_nodelay(true);
        panel.Post("/GetVersion", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("V1.5.15", "text/plain");
        });
        bool bound = false;
        // Tries for up to 100 × 100 ms, about 10 s, while a socket left by the real panel may
        // still hold the port.
        for (int i = 0; i < 100 && !(bound = panel.bind_to_port("127.0.0.1", kPanelPort)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the real panel's port may linger
        if (!bound) {
            std::printf("stand-in panel API: port %d still held after the panel program, skipped\n", kPanelPort);
        } else {
            // listen_after_bind blocks, so it runs on its own thread; stop() makes it return and
            // join() then waits for it.
            std::thread panelThread([&] { panel.listen_after_bind(); });
            measure("stand-in panel API (cpp-httplib)", port, token, concurrency, seconds);
            panel.stop();
            panelThread.join();
        }
    }

    service.stop();
    return 0;
}
