#pragma once
// The service's one logger. Lines are tab-separated:
//   [time] LEVEL caller message {fields}
// Production: warnings and above to the rotating log file. Development: debug and above to stdout.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

namespace web {

// Structured fields of one entry, written as one JSON object in the order given:
//   logError("open failed", {{"call", "open"}, {"path", p}});
using LogFields = nlohmann::ordered_json;

// Where a log call was made; the default argument takes the caller's position.
struct SourceLoc {
    const char* file;
    int line;
    static constexpr SourceLoc current(const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return SourceLoc{file, line};
    }
};

constexpr std::size_t kLogRotateBytes = 2 * 1024 * 1024;
constexpr std::size_t kLogKeptFiles = 2;
constexpr int kLogMaxAgeDays = 3;

// Creates the process-wide logger. Safe to call again (tests); the last call wins.
void initLogger(bool dev, const std::string& logFile);

// Before initLogger: warnings and above to stderr.
spdlog::logger& logger();
void flushLog();

void logDebug(std::string_view msg, const LogFields& fields = {}, SourceLoc loc = SourceLoc::current());
void logInfo(std::string_view msg, const LogFields& fields = {}, SourceLoc loc = SourceLoc::current());
void logWarn(std::string_view msg, const LogFields& fields = {}, SourceLoc loc = SourceLoc::current());
void logError(std::string_view msg, const LogFields& fields = {}, SourceLoc loc = SourceLoc::current());
// Writes the entry, flushes and ends the process with status 1.
[[noreturn]] void logFatal(std::string_view msg, const LogFields& fields = {},
                           SourceLoc loc = SourceLoc::current());

// The line body after the caller: message, then a tab and the fields when there are any.
std::string formatLogPayload(std::string_view msg, const LogFields& fields);

// Deletes rotated copies of logFile ("name.1.log", ...) older than maxAgeDays.
void pruneOldLogs(const std::string& logFile, int maxAgeDays);

} // namespace web
