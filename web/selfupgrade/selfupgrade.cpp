/*
 * Carries out a self-upgrade from a package: SelfUpgrade verifies and unpacks it, makes the
 * contained program executable, copies it to a .tmp file beside it and starts a shell script that
 * runs that copy with -u options naming the target path, the restart command and the exit URL. The
 * running process does not wait for the script. startScript spawns the shell with every descriptor
 * above 2 closed and reaps it from a detached thread. currentUpgradeContext gathers the values
 * from configuration and settings, and shellQuote keeps each of them a single word in the script.
 */
#include "selfupgrade.h"

#include "config.h"
#include "log.h"
#include "settings.h"
#include "packageverify.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The current environment handed to posix_spawn, so the script sees the same variables as the
// server.
extern char **environ;

namespace fs = std::filesystem;

namespace web::selfupgrade {

namespace {

// Copies src to dst with src's mode bits. Returns the error text, empty on success.
std::string copyKeepingMode(const std::string &src, const std::string &dst)
{
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0)
        return "stat " + src + ": " + std::strerror(errno);
    // Only regular files are copied; a directory or device at src is refused before anything is
    // opened.
    if (!S_ISREG(st.st_mode))
        return src + " is not a regular file";
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return "open " + src + ": " + std::strerror(errno);
    ::unlink(dst.c_str()); // a copy left by an earlier run may still be running
    // The mode given here is reduced by the umask, which is why fchmod sets it again after the
    // copy.
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        std::string e = "open " + dst + ": " + std::strerror(errno);
        ::close(in);
        return e;
    }
    std::string error;
    std::vector<char> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "read " + src + ": " + std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        // write may accept fewer bytes than asked; the inner loop continues from off until all n
        // bytes are out, retrying on EINTR.
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(out, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                error = "write " + dst + ": " + std::strerror(errno);
                break;
            }
            off += w;
        }
        if (!error.empty())
            break;
    }
    // fchmod restores the exact mode bits of src that the umask may have cleared at creation.
    if (error.empty() && ::fchmod(out, st.st_mode & 07777) != 0)
        error = "chmod " + dst + ": " + std::strerror(errno);
    if (::close(out) != 0 && error.empty())
        error = "close " + dst + ": " + std::strerror(errno);
    ::close(in);
    // A partly written copy is removed so no truncated program is left behind.
    if (!error.empty())
        ::unlink(dst.c_str());
    return error;
}

// Starts `shell -c script` with only stdin/stdout/stderr open: the child must not keep the
// server's listening socket, or the restarted instance could not bind its port.
std::string startScript(const std::string &shell, const std::string &script)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Every descriptor from 3 upward is closed in the child, leaving only stdin, stdout and
    // stderr.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    // The child starts with an empty signal mask, so signals blocked in the calling thread are not
    // inherited by the script.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);

    std::vector<char *> argv{const_cast<char *>(shell.c_str()), const_cast<char *>("-c"),
                             const_cast<char *>(script.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn does no PATH search, so shell must be a path, and it returns an error number
    // rather than setting errno, hence strerror(rc).
    const int rc = ::posix_spawn(&pid, shell.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return std::string("spawn ") + shell + ": " + std::strerror(rc);
    // Reaped in the background so the script never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        // waitpid is retried on EINTR; the exit status is discarded.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

// Removes the folder only when this upgrade created it, mirroring the rule VerifySignature applies
// to its own failures.
void removeIfCreated(const std::string &folder, bool existedBefore)
{
    if (existedBefore)
        return;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

} // namespace

UpgradeContext currentUpgradeContext()
{
    const web::Config &cfg = web::config();
    UpgradeContext ctx;
    ctx.programName = cfg.programName;
    ctx.programPath = cfg.programPath;
    ctx.argString = cfg.argString;
    ctx.port = cfg.port;
    ctx.pid = static_cast<long>(::getpid());
    ctx.packageKey = web::settings().packageKey;
    return ctx;
}

std::string shellQuote(const std::string &value)
{
    // Wraps the value in single quotes and turns each quote into '\'' (close, escaped quote,
    // reopen), e.g. it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string upgradeScript(const UpgradeContext &ctx, const std::string &tempPath)
{
    const std::string kill =
        "http://localhost:" + std::to_string(ctx.port) + "/exit/" + std::to_string(ctx.pid);
    // The program path is quoted but argString is appended as it stands, so its arguments split
    // into words when the restart command is later run; the whole command is then quoted again as
    // one argument of the script.
    std::string restart = shellQuote(ctx.programPath);
    if (!ctx.argString.empty())
        restart += " " + ctx.argString;
    return "#/bin/sh\n" + shellQuote(tempPath) + " -u -utarget " + shellQuote(ctx.programPath)
         + " -uex " + shellQuote(restart) + " -ukill " + shellQuote(kill) + "\n";
}

std::string SelfUpgrade(const std::string &packagePath, const UpgradeContext &ctx)
{
    const std::string folder = extractionFolderFor(packagePath);
    std::error_code ec;
    // Checked before VerifySignature so the failure paths below know whether the folder is theirs
    // to remove.
    const bool existed = !folder.empty() && fs::exists(folder, ec);

    VerifyResult verified = VerifySignature(packagePath, ctx.packageKey);
    if (!verified.ok()) {
        web::logError("verify fail", {{"Err", verified.error}});
        return "verify fail";
    }

    // The new program must sit at the top of the package under the configured program name.
    const std::string program = verified.folder + "/" + ctx.programName;
    struct stat st {};
    if (::stat(program.c_str(), &st) != 0) {
        removeIfCreated(verified.folder, existed);
        web::logError("package not found", {{"Err", program + ": " + std::strerror(errno)}});
        return "package not found";
    }
    // The chmod and copy failures return without removing the extraction folder.
    if (::chmod(program.c_str(), 0777) != 0) {
        web::logError("Chmod 777", {{"Err", std::string(std::strerror(errno))}});
        return "no permission";
    }
    const std::string temp = program + ".tmp";
    if (std::string err = copyKeepingMode(program, temp); !err.empty()) {
        web::logError("Copy fail", {{"Err", err}});
        return "copy fail";
    }

    const std::string script = upgradeScript(ctx, temp);
    web::logDebug(script);
    // Success means only that the shell started; the extraction folder is kept because the .tmp
    // copy the script runs lives in it.
    if (std::string err = startScript(ctx.shell, script); !err.empty()) {
        web::logError("start upgrade", {{"call", "Start"}, {"Err", err}});
        return "start fail";
    }
    return {};
}

} // namespace web::selfupgrade
