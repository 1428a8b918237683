/*
 * A process-wide logger built on spdlog. g_logger is replaced under g_mutex by initLogger; if
 * anything logs first, current() creates a stderr logger at warn level. Every entry goes through
 * write(), which filters by level before building "message, tab, JSON fields" and passes the
 * caller's file and line. The pattern uses two custom flags, one for coloured level names and one
 * for a short caller path. Outside development mode the sink is a rotating file wrapped by
 * PruningFileSink, which deletes old rotated copies when it is created and at most once an hour
 * after that.
 */
#include "log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace web {
namespace {

namespace fs = std::filesystem;

// Level in capitals with terminal colours.
class LevelFlag final : public spdlog::custom_flag_formatter {
public:
    // Writes the level name with its colour escape codes into every sink, files included.
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        const std::string_view text = levelText(msg.level);
        dest.append(text.data(), text.data() + text.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }

private:
    static std::string_view levelText(spdlog::level::level_enum level)
    {
        switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug:
            return "\x1b[35mDEBUG\x1b[0m";
        case spdlog::level::info:
            return "\x1b[34mINFO\x1b[0m";
        case spdlog::level::warn:
            return "\x1b[33mWARN\x1b[0m";
        case spdlog::level::err:
            return "\x1b[31mERROR\x1b[0m";
        default:
            // critical and any other level print as FATAL.
            return "\x1b[31mFATAL\x1b[0m";
        }
    }
};

// Caller as "folder/file.cpp:line".
class CallerFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        if (msg.source.filename == nullptr) {
            dest.append(std::string_view("???"));
            return;
        }
        std::string_view file(msg.source.filename);
        const auto last = file.rfind('/');
        // Keeps the last two path elements: "/src/web/core/log.cpp" gives "core/log.cpp", while
        // "log.cpp" and "/log.cpp" stay whole.
        if (last != std::string_view::npos && last > 0) {
            const auto prev = file.rfind('/', last - 1);
            if (prev != std::string_view::npos)
                file.remove_prefix(prev + 1);
        }
        dest.append(file.data(), file.data() + file.size());
        dest.push_back(':');
        const auto line = std::to_string(msg.source.line);
        dest.append(line.data(), line.data() + line.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<CallerFlag>(); }
};

std::unique_ptr<spdlog::formatter> makeFormatter()
{
    auto f = std::make_unique<spdlog::pattern_formatter>();
    // '*' expands to LevelFlag and '&' to CallerFlag; the fields are separated by tabs.
    f->add_flag<LevelFlag>('*').add_flag<CallerFlag>('&').set_pattern("[%Y-%m-%d %H:%M:%S]\t%*\t%&\t%v");
    return f;
}

// The rotating file, plus deletion of rotated copies older than the age limit (checked hourly).
class PruningFileSink final : public spdlog::sinks::sink {
public:
    explicit PruningFileSink(const std::string& file)
        : file_(file), inner_(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, kLogRotateBytes, kLogKeptFiles))
    {
        // The rotating sink is built first and may throw spdlog_ex, which initLogger catches.
        pruneOldLogs(file_, kLogMaxAgeDays);
        lastPrune_ = now();
    }
    void log(const spdlog::details::log_msg& msg) override
    {
        inner_->log(msg);
        const long t = now();
        long last = lastPrune_.load();
        // The compare-exchange lets only one of several concurrent loggers win a given hour's
        // prune.
        if (t - last >= 3600 && lastPrune_.compare_exchange_strong(last, t))
            pruneOldLogs(file_, kLogMaxAgeDays);
    }
    void flush() override { inner_->flush(); }
    void set_pattern(const std::string& pattern) override { inner_->set_pattern(pattern); }
    void set_formatter(std::unique_ptr<spdlog::formatter> f) override { inner_->set_formatter(std::move(f)); }

private:
    // A steady clock, so changes to the wall clock do not move the hourly check.
    static long now()
    {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    std::string file_;
    std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> inner_;
    std::atomic<long> lastPrune_{0};
};

std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;

std::shared_ptr<spdlog::logger> makeStderrLogger()
{
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto l = std::make_shared<spdlog::logger>("web", sink);
    l->set_formatter(makeFormatter());
    // Before initLogger runs, only warnings and above reach stderr.
    l->set_level(spdlog::level::warn);
    return l;
}

std::shared_ptr<spdlog::logger> current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_logger)
        g_logger = makeStderrLogger();
    return g_logger;
}

void write(spdlog::level::level_enum level, std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    auto l = current();
    // Dropped levels return before the JSON fields are formatted.
    if (!l->should_log(level))
        return;
    l->log(spdlog::source_loc{loc.file, loc.line, ""}, level, formatLogPayload(msg, fields));
}

} // namespace

std::string formatLogPayload(std::string_view msg, const LogFields& fields)
{
    std::string out(msg);
    // Fields are added only when they form a non-empty JSON object; other JSON values are ignored.
    // dump(-1) keeps them on one line, and replace turns invalid UTF-8 into replacement characters
    // instead of throwing.
    if (fields.is_object() && !fields.empty()) {
        out += '\t';
        out += fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out;
}

void pruneOldLogs(const std::string& logFile, int maxAgeDays)
{
    const fs::path base(logFile);
    // For "/d/web.log" the stem is "web" and the extension ".log", so copies such as "web.1.log"
    // are candidates, while "web.log" and "web.x.log" are skipped below.
    const std::string stem = base.stem().string();
    const std::string ext = base.extension().string();
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24 * maxAgeDays);
    // A folder that cannot be read, or an iteration error, ends the scan without a report.
    for (fs::directory_iterator it(base.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Rotated copies are "<stem>.<n><ext>".
        if (name.size() <= stem.size() + ext.size() + 1 || name.compare(0, stem.size() + 1, stem + ".") != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string number = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - ext.size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code tec;
        const auto mtime = fs::last_write_time(it->path(), tec);
        // Files whose time cannot be read, and files not yet older than maxAgeDays days, stay;
        // removal errors are ignored.
        if (!tec && mtime < limit)
            fs::remove(it->path(), tec);
    }
}

void initLogger(bool dev, const std::string& logFile)
{
    std::shared_ptr<spdlog::logger> l;
    if (dev) {
        // Development mode logs to stdout from debug level up and flushes every entry.
        l = std::make_shared<spdlog::logger>("web", std::make_shared<spdlog::sinks::stdout_sink_mt>());
        l->set_level(spdlog::level::debug);
        l->flush_on(spdlog::level::debug);
    } else {
        std::error_code ec;
        // Creation errors are ignored here; a folder that still cannot be used makes the sink
        // constructor throw.
        fs::create_directories(fs::path(logFile).parent_path(), ec);
        try {
            l = std::make_shared<spdlog::logger>("web", std::make_shared<PruningFileSink>(logFile));
        } catch (const spdlog::spdlog_ex&) {
            // An unwritable log folder must not stop the service: entries are then lost.
            l = std::make_shared<spdlog::logger>("web");
        }
        // Outside development mode only warnings and above are kept, so logInfo and logDebug
        // entries are dropped.
        l->set_level(spdlog::level::warn);
        l->flush_on(spdlog::level::warn);
    }
    l->set_formatter(makeFormatter());
    // Only the swap is locked; callers holding the previous logger through current() keep it alive
    // until they finish.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logger = l;
}

spdlog::logger& logger()
{
    return *current();
}

void flushLog()
{
    current()->flush();
}

void logDebug(std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    write(spdlog::level::debug, msg, fields, loc);
}
void logInfo(std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    write(spdlog::level::info, msg, fields, loc);
}
void logWarn(std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    write(spdlog::level::warn, msg, fields, loc);
}
void logError(std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    write(spdlog::level::err, msg, fields, loc);
}

void logFatal(std::string_view msg, const LogFields& fields, SourceLoc loc)
{
    write(spdlog::level::critical, msg, fields, loc);
    // _exit flushes neither spdlog nor stdio buffers, so both are flushed first.
    current()->flush();
    std::fflush(stdout);
    std::fflush(stderr);
    // No static destructors: server threads may still be running.
    ::_exit(1);
}

} // namespace web
