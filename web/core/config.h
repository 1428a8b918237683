#pragma once
// Command line and the values derived from it once at start-up.

#include <iosfwd>
#include <string>

namespace web {

constexpr int kDefaultPort = 80;
constexpr int kDevPort = 1323;
constexpr const char* kBoardTarget = "127.0.0.1:1770";

struct Config {
    // Options.
    bool showVersion = false; // -v
    int port = kDefaultPort;  // -port
    bool dev = false;         // -dev
    bool force = false;       // -f
    bool upgrade = false;     // -u
    std::string ukill;        // -ukill: URL that stops the old instance
    std::string uex;          // -uex: shell command that starts the new instance
    std::string utarget;      // -utarget: installed program file to replace

    // Derived.
    std::string programName; // last element of argv[0]; ".tmp" while an upgrade runs
    std::string argString;   // argv[1..] joined with single spaces
    std::string programPath; // absolute path of the running program file
    std::string workDir;     // $HOME/<programName without ".tmp">.DATA
    std::string logFile;     // workDir/log/<programName>.log
    std::string pidFile;     // ${TMPDIR:-/tmp}/<programName>.pid
    std::string boardTarget = kBoardTarget; // host:port of the panel API
};

// Reads the options (Go style: "-port 80", "-port=80", "--dev"), the program name, the argument
// string and the pid file path (TMPDIR). Bad options are reported on err with the usage text and
// otherwise ignored.
Config parseCommandLine(int argc, char* const argv[], std::ostream& err);

std::string usageText(const std::string& programName);

// Program path, working directory (created, mode 0777), log file, development-mode port.
// Returns false with error set when the program path cannot be found.
bool deriveRuntimePaths(Config& cfg, std::string& error);

// "name.tmp" -> "name"; anything else unchanged.
std::string stripTmpSuffix(const std::string& name);

// The process-wide configuration, set once by main (and by tests).
const Config& config();
void setConfig(const Config& cfg);

// workDir/sub/file; creates workDir/sub (mode 0777) first.
std::string JoinOpsPath(const std::string& sub, const std::string& file);

} // namespace web
