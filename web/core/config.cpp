/*
 * Turns argv into a Config and keeps one process-wide copy. parseCommandLine reads Go-style flags
 * with getopt_long_only on a copy of argv and also sets the program name, joined argument string
 * and pid file path; deriveRuntimePaths then adds the program path, working folder, log file and
 * development port. setConfig stores the result and config() reads it, both under g_mutex.
 * JoinOpsPath builds on the stored workDir, so it is only meaningful after setConfig. usageText
 * prints kOptionTexts, a table kept apart from the getopt table.
 */
#include "config.h"

#include "fileutil.h"

#include <getopt.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ostream>
#include <vector>

namespace web {
namespace {

std::mutex g_mutex;
Config g_config;

constexpr const char* kTmpSuffix = ".tmp";

// Ids start at 1 and stop at 8, so none clashes with the ':' and '?' codes that getopt returns for
// errors.
enum OptionId { OptV = 1, OptPort, OptDev, OptF, OptU, OptUkill, OptUex, OptUtarget };

struct OptionText {
    const char* name;
    const char* arg;
    const char* usage;
    const char* defaultText;
};

// Listed in the order the usage text prints them; arg already begins with a space because it is
// appended straight after the name.
constexpr OptionText kOptionTexts[] = {
    {"dev", "", "development mode", ""},
    {"f", "", "force start", ""},
    {"port", " int", "port", "80"},
    {"u", "", "upgrade mode", ""},
    {"uex", " string", "excute cmd", ""},
    {"ukill", " string", "kill method", ""},
    {"utarget", " string", "binary file", ""},
    {"v", "", "version", ""},
};

// Flags take an optional "=true"/"=false" like Go's flag package.
bool parseBool(const char* value, bool& out)
{
    // A null value means the flag came without "=value", as in "-dev", which turns it on.
    if (value == nullptr) {
        out = true;
        return true;
    }
    const std::string v(value);
    if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True") {
        out = true;
        return true;
    }
    if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False") {
        out = false;
        return true;
    }
    return false;
}

bool parsePort(const char* value, int& out)
{
    if (value == nullptr || *value == '\0')
        return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 also accepts "0x50" (hex) and "0120" (octal); only the int range is checked here.
    const long v = std::strtol(value, &end, 0);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

std::string lastPathElement(const std::string& path)
{
    std::string p = path;
    // Trailing slashes go first, so "/usr/bin/web/" gives "web"; a lone "/" is kept as is.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string homeDir()
{
    // Yields an empty string when HOME is unset or empty, which deriveRuntimePaths treats as
    // absent.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    return {};
}

} // namespace

std::string usageText(const std::string& programName)
{
    std::string text = "Usage of " + programName + ":\n";
    for (const auto& o : kOptionTexts) {
        text += std::string("  -") + o.name + o.arg + "\n    \t" + o.usage;
        if (*o.defaultText != '\0')
            text += std::string(" (default ") + o.defaultText + ")";
        text += "\n";
    }
    return text;
}

std::string stripTmpSuffix(const std::string& name)
{
    const std::size_t n = std::strlen(kTmpSuffix);
    // The name must be longer than the suffix, so ".tmp" alone is returned unchanged.
    if (name.size() > n && name.compare(name.size() - n, n, kTmpSuffix) == 0)
        return name.substr(0, name.size() - n);
    return name;
}

Config parseCommandLine(int argc, char* const argv[], std::ostream& err)
{
    Config cfg;
    cfg.programName = argc > 0 && argv[0] != nullptr ? lastPathElement(argv[0]) : "vorelv3-web";
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cfg.argString += ' ';
        cfg.argString += argv[i];
    }
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string tmp = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    // With programName "web" and no TMPDIR this gives "/tmp/web.pid".
    cfg.pidFile = tmp + "/" + cfg.programName + ".pid";

    static const option kOptions[] = {
        {"v", optional_argument, nullptr, OptV},
        {"port", required_argument, nullptr, OptPort},
        {"dev", optional_argument, nullptr, OptDev},
        {"f", optional_argument, nullptr, OptF},
        {"u", optional_argument, nullptr, OptU},
        {"ukill", required_argument, nullptr, OptUkill},
        {"uex", required_argument, nullptr, OptUex},
        {"utarget", required_argument, nullptr, OptUtarget},
        {nullptr, 0, nullptr, 0},
    };

    // getopt permutes its argument vector; work on a copy.
    std::vector<char*> args(argv, argv + argc);
    // getopt expects the vector to end with a null pointer at index argc.
    args.push_back(nullptr);
    optind = 0; // full re-initialisation, so the parser can run more than once (tests)
    // getopt's own messages are silenced; the leading ':' in the option string below makes a
    // missing argument return ':' so complain() can word it.
    opterr = 0;
    bool bad = false;
    auto complain = [&](const std::string& text) {
        err << text << "\n";
        bad = true;
    };
    for (;;) {
        int index = -1;
        // '+': stop at the first argument that is not an option, like Go's flag package.
        const int c = getopt_long_only(argc, args.data(), "+:", kOptions, &index);
        if (c == -1)
            break;
        const char* value = optarg;
        switch (c) {
        case OptV:
        case OptDev:
        case OptF:
        case OptU: {
            bool* target = c == OptV ? &cfg.showVersion : c == OptDev ? &cfg.dev : c == OptF ? &cfg.force : &cfg.upgrade;
            if (!parseBool(value, *target))
                complain(std::string("invalid boolean value \"") + value + "\" for flag -" + kOptions[index].name);
            break;
        }
        case OptPort:
            if (!parsePort(value, cfg.port))
                complain(std::string("invalid value \"") + (value ? value : "") + "\" for flag -port: parse error");
            break;
        case OptUkill:
            cfg.ukill = value;
            break;
        case OptUex:
            cfg.uex = value;
            break;
        case OptUtarget:
            cfg.utarget = value;
            break;
        case ':':
            complain(std::string("flag needs an argument: ") + args[optind - 1]);
            break;
        default:
            complain(std::string("flag provided but not defined: ") +
                     (optind > 0 && optind <= argc ? args[optind - 1] : "?"));
            break;
        }
    }
    // The usage text is printed once after all complaints; the flags that did parse stay in cfg.
    if (bad)
        err << usageText(cfg.programName);
    return cfg;
}

bool deriveRuntimePaths(Config& cfg, std::string& error)
{
    char buf[PATH_MAX];
    // readlink does not add a terminating NUL, so only n bytes are taken from buf.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        error = std::string("cannot find the program path: ") + std::strerror(errno);
        return false;
    }
    cfg.programPath.assign(buf, static_cast<std::size_t>(n));

    std::string home = homeDir();
    if (home.empty()) {
        const auto slash = cfg.programPath.rfind('/');
        // Without HOME the program's own folder is used; a program directly under "/" gives "/".
        home = slash == 0 ? "/" : cfg.programPath.substr(0, slash);
    }
    if (home.size() > 1 && home.back() == '/')
        home.pop_back();
    // With home "/home/u" and programName "web.tmp" this gives "/home/u/web.DATA", the same folder
    // the installed "web" uses; home "/" gives "/web.DATA".
    cfg.workDir = (home == "/" ? "" : home) + "/" + stripTmpSuffix(cfg.programName) + ".DATA";
    // Failure shows up later as unwritable files; the service still starts.
    makeDirs(cfg.workDir, 0777);
    // The log file keeps the full name, so a ".tmp" instance logs to its own file in the shared
    // folder.
    cfg.logFile = cfg.workDir + "/log/" + cfg.programName + ".log";
    // Development mode overrides any -port value.
    if (cfg.dev)
        cfg.port = kDevPort;
    return true;
}

const Config& config()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_config;
}

void setConfig(const Config& cfg)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_config = cfg;
}

std::string JoinOpsPath(const std::string& sub, const std::string& file)
{
    const std::string dir = config().workDir + "/" + sub;
    // The result of makeDirs is not checked; the path is returned either way.
    makeDirs(dir, 0777);
    return dir + "/" + file;
}

} // namespace web
