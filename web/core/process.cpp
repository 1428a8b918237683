/*
 * Runs the start-up checks before the server listens: an upgrade hand-over that replaces and
 * restarts the program, a single-instance check against the pid file, and writing that file.
 * External commands run through ExecCommand, whose captured output feeds the process-list parsing
 * in commandsForPid and GetPnameByPid. isRunning uses that parsing to tell whether the pid in the
 * file still belongs to this program. Boot runs the three steps in order. UpgradeMonitor and
 * isRunning may end the process with _exit, so they flush buffered stdout and the log by hand
 * first.
 */
#include "process.h"

#include "config.h"
#include "fileutil.h"
#include "httpget.h"
#include "log.h"
#include "server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

// The parent's environment, passed unchanged to every spawned child.
extern char** environ;

namespace web {
namespace {

// Splits on any run of whitespace, so no empty fields appear and column positions count words, not
// characters.
std::vector<std::string> splitFields(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string field;
    while (in >> field)
        out.push_back(field);
    return out;
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Returns an empty string when s holds only spaces, tabs and line ends.
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Accepts only 1 to 9 decimal digits after trimming, so std::stol cannot overflow or throw. "0",
// signs and "12a" give nullopt, and a pid file holding "1234\n" gives 1234.
std::optional<long> parsePid(const std::string& text)
{
    const std::string t = trimmed(text);
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long pid = std::stol(t);
    if (pid <= 0)
        return std::nullopt;
    return pid;
}

// Signal 0 only checks that the process exists; EPERM means it exists but belongs to another user,
// so it still counts as alive.
bool processAlive(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

// The child's stdout is the write end of a pipe, while stdin and stderr are inherited. The parent
// reads the pipe to end of file before waiting, so a child writing more than the pipe buffer holds
// is never stuck on a full pipe while the parent waits.
ExecResult ExecCommand(const std::string& program, const std::vector<std::string>& args)
{
    ExecResult result;
    int out[2];
    // O_CLOEXEC keeps both ends out of spawned programs; the dup2 onto STDOUT_FILENO gives the
    // child a copy without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns the error number itself rather than setting errno, hence strerror(rc)
    // below.
    const int rc = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        result.error = "exec " + program + ": " + std::strerror(rc);
        return result;
    }
    char buf[4096];
    // End of file arrives only once every holder of the write end has closed it, which is why the
    // parent closed its own copy first.
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    // Retries only on EINTR; reaping the child keeps it from staying a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A non-zero exit keeps the captured output but also sets error, so callers that treat a
    // non-empty error as failure discard it.
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
        if (result.exitStatus != 0)
            result.error = "exit status " + std::to_string(result.exitStatus);
    } else {
        result.error = "terminated by signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

// Column positions come from the header words: for "PID COMMAND" the pid is column 0 and the
// command is column 1. Without a PID heading, a line matches when any of its fields equals the
// pid.
std::vector<std::string> commandsForPid(const std::string& psOutput, long pid, std::string& error)
{
    std::vector<std::string> commands;
    std::istringstream in(psOutput);
    std::string header;
    std::getline(in, header);
    const auto headings = splitFields(header);
    std::size_t cmdColumn = headings.size();
    std::size_t pidColumn = headings.size();
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::string h = upper(headings[i]);
        if (h == "CMD" || h == "COMMAND")
            cmdColumn = i;
        else if (h == "PID")
            pidColumn = i;
    }
    if (cmdColumn == headings.size()) {
        error = "not found COMMAND field";
        return commands;
    }
    const std::string wanted = std::to_string(pid);
    std::string line;
    while (std::getline(in, line)) {
        const auto fields = splitFields(line);
        if (fields.size() <= cmdColumn)
            continue;
        // Match the process number exactly: a substring match would take "4567" for pid 45.
        const bool match = pidColumn < fields.size()
                               ? fields[pidColumn] == wanted
                               : std::find(fields.begin(), fields.end(), wanted) != fields.end();
        if (!match)
            continue;
        // The command is the last column and may hold spaces (arguments).
        std::string command = fields[cmdColumn];
        // Rejoins the remaining fields with single spaces, so "45 /usr/bin/web  -f" gives
        // "/usr/bin/web -f".
        for (std::size_t i = cmdColumn + 1; i < fields.size(); ++i)
            command += " " + fields[i];
        commands.push_back(command);
    }
    return commands;
}

std::string GetPnameByPid(long pid, std::string* error)
{
    // procps lists every process with -e; busybox ps lists all of them without options.
    ExecResult r = ExecCommand("ps", {"-e", "-o", "pid,args"});
    // Any failure of the first form, including a non-zero exit, retries plain ps; only the last
    // attempt's output and error are logged and parsed.
    if (!r.error.empty())
        r = ExecCommand("ps", {});
    logDebug("ps", {{"pid", pid}, {"output", r.output}, {"error", r.error}});
    std::string parseError;
    // Empty output also reports the missing-column error, because its header has no headings at
    // all.
    const auto commands = commandsForPid(r.output, pid, parseError);
    if (!parseError.empty()) {
        if (error)
            *error = parseError;
        return {};
    }
    // Several lines can match when there is no pid column; the first one wins.
    return commands.empty() ? std::string() : commands.front();
}

// Sends a stop request to cfg.ukill, which answers "1" when it accepted. Any other body skips the
// copy and the restart. Past the upgrade check, the process exits with status 0 whether or not the
// hand-over happened.
void UpgradeMonitor()
{
    const Config& cfg = config();
    if (!cfg.upgrade)
        return;

    bool stopAccepted = false;
    {
        std::string error;
        const auto res = httpGet(cfg.ukill, std::chrono::seconds(6), error);
        if (!res) {
            logError("stop request failed", {{"call", "GET"}, {"url", cfg.ukill}, {"error", error}});
            stopAccepted = true; // the old instance is gone or hung: take over anyway
        } else {
            stopAccepted = res->body == "1";
        }
    }

    if (stopAccepted) {
        // Gives the old instance a second to exit before its file is replaced.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::string source = stripTmpSuffix(cfg.programPath);
        struct stat st {};
        std::string error;
        const auto data = readWholeFile(source);
        // The source's mode is read so the target keeps its permission bits; the 07777 mask drops
        // the file-type bits.
        if (!data || ::stat(source.c_str(), &st) != 0) {
            logError("copy failed", {{"call", "read"}, {"from", source}, {"error", std::strerror(errno)}});
        } else if (!writeFileAtomic(cfg.utarget, *data, st.st_mode & 07777, error)) {
            // Replaced by rename: the old file may still be mapped by a process that is exiting.
            logError("copy failed", {{"call", "write"}, {"to", cfg.utarget}, {"error", error}});
        }
        // The start command comes from our own upgrade code, not from a request.
        const std::string command = cfg.uex + " &";
        // The trailing & makes the shell start the new instance in the background.
        const ExecResult r = ExecCommand("/bin/sh", {"-c", command});
        if (!r.error.empty())
            logError("start of the new instance failed", {{"call", "sh"}, {"error", r.error}});
    }
    // _exit skips atexit handlers and stream flushing, so both are flushed here.
    std::fflush(stdout);
    flushLog();
    ::_exit(0);
}

// The recorded pid counts as a rival only when it is not this process and its command line
// contains cfg.programName, so a pid reused by an unrelated program is ignored. Every return
// yields false: without force the rival case exits, and with force it stops the other process
// first.
bool isRunning()
{
    const Config& cfg = config();
    const auto text = readWholeFile(cfg.pidFile);
    if (!text)
        return false;
    const auto pid = parsePid(*text);
    if (!pid || *pid == ::getpid())
        return false;
    std::string error;
    const std::string command = GetPnameByPid(*pid, &error);
    if (!error.empty()) {
        logError(error, {{"call", "GetPnameByPid"}, {"PID", *text}});
        return false;
    }
    if (command.find(cfg.programName) == std::string::npos)
        return false;
    if (!cfg.force) {
        logError("Already running", {{"PID", *text}, {"CMD", command}, {"ProgramName", cfg.programName}});
        std::fprintf(stderr, "Already running (pid %ld)\n", *pid);
        std::fflush(stderr);
        flushLog();
        ::_exit(1);
    }
    logWarn("stopping the running instance", {{"PID", *pid}, {"CMD", command}});
    ::kill(static_cast<pid_t>(*pid), SIGTERM);
    // After SIGTERM it waits 0.5 s, then polls every 100 ms for at most 50 rounds, about 5.5 s in
    // all. It returns whether or not the other process ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // It still holds the port while it closes; give it a little longer before we listen.
    for (int i = 0; i < 50 && processAlive(*pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return false;
}

void recordPID()
{
    const Config& cfg = config();
    const std::string pid = std::to_string(::getpid());
    std::string error;
    // logFatal ends the process, so no stop task is registered when the write fails.
    if (!writeFileAtomic(cfg.pidFile, pid, 0755, error))
        logFatal("cannot write the pid file", {{"call", "recordPID"}, {"path", cfg.pidFile}, {"error", error}});
    const std::string path = cfg.pidFile;
    // The lambda captures copies of the path and pid, so it does not read the config when it runs
    // at stop.
    addStopTask([path, pid] {
        // A successor started with -f may already own the file.
        const auto content = readWholeFile(path);
        if (content && trimmed(*content) == pid)
            ::unlink(path.c_str());
    });
}

// UpgradeMonitor may end the process before anything else. recordPID must come after isRunning, or
// it would overwrite the pid that the check reads.
void Boot()
{
    UpgradeMonitor();
    isRunning();
    recordPID();
}

} // namespace web
