/*
 * Stores uploaded file chunks, one per request, under base/filechunk_<id> and joins them into the
 * target file when the last chunk arrives. uploadChunk checks the names, probes the target, writes
 * the chunk as "<index>-<filename>" and, once chunkId + 1 reaches chunkCount, calls join, which
 * concatenates the matching chunk files in index order and compares the result with fileSize. The
 * first chunk of an upload schedules removal of its chunk folder on the Cleaner thread after the
 * store's delay, which also clears uploads that never complete. defaultStore is one process-wide
 * store under TMPDIR or /tmp. Errors go to the optional sink and into ChunkResult.error.
 */
#include "chunkstore.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace web::upload {

namespace {

std::string sysError(int err) { return std::strerror(err); }

// Closes a descriptor on every way out.
struct Fd
{
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { if (fd >= 0) ::close(fd); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    // release hands the descriptor back so the caller can check close itself; the destructor then
    // does nothing.
    int release() { int f = fd; fd = -1; return f; }
};

// Loops over partial writes and retries EINTR; on failure errno is left for the caller's message.
bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool isSinglePathElement(std::string_view name)
{
    // Refuses empty names, "." and "..", and any '/' or NUL, so the value can only name one entry
    // inside its folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

long long chunkIndexOf(std::string_view fileName)
{
    // Reads the digits before the first '-', e.g. "3-pkg.tar.gz" gives 3 and "+7-a" gives 7; a
    // name with no digits there, such as "pkg", gives 0.
    auto dash = fileName.find('-');
    std::string_view head = fileName.substr(0, dash);
    if (head.empty())
        return 0;
    long long value = 0;
    size_t i = 0;
    bool negative = false;
    if (head[0] == '+' || head[0] == '-') {
        negative = head[0] == '-';
        i = 1;
        if (head.size() == 1)
            return 0;
    }
    for (; i < head.size(); ++i) {
        char c = head[i];
        if (c < '0' || c > '9')
            return 0;
        // Above 2^58 (about 2.9e17) another digit could overflow: 2^58 * 10 + 9 still fits in a
        // long long, while a larger value might not.
        if (value > (static_cast<long long>(1) << 58))
            return 0; // out of range: treated like no number
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Runs delayed folder removals on one thread instead of one sleeping thread per upload.
class ChunkStore::Cleaner
{
public:
    // The thread starts in the initializer, and m_thread is declared last so the mutex, condition
    // variable, job list and m_stop exist before run touches them.
    Cleaner() : m_thread([this] { run(); }) {}
    // Pending jobs are dropped on destruction; only the thread is stopped and joined.
    ~Cleaner()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

    void schedule(std::string folder, std::chrono::milliseconds delay)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Jobs stay unsorted; run scans for the earliest due time on each pass.
            m_jobs.push_back({std::chrono::steady_clock::now() + delay, std::move(folder)});
        }
        m_cv.notify_all();
    }

private:
    struct Job
    {
        std::chrono::steady_clock::time_point due;
        std::string folder;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_jobs.empty()) {
                // Waits with the lock released; a spurious wakeup just loops back to the checks.
                m_cv.wait(lock);
                continue;
            }
            auto next = std::min_element(m_jobs.begin(), m_jobs.end(),
                                         [](const Job &a, const Job &b) { return a.due < b.due; });
            if (next->due > std::chrono::steady_clock::now()) {
                // Wakes at the due time, or earlier when schedule adds a job that may be due
                // sooner.
                m_cv.wait_until(lock, next->due);
                continue;
            }
            std::string folder = std::move(next->folder);
            m_jobs.erase(next);
            // The lock is released during removal so schedule is not blocked by a slow remove_all.
            lock.unlock();
            std::error_code ec;
            // Errors are ignored; a folder already removed by a completed join is simply absent.
            fs::remove_all(folder, ec);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Job> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

ChunkStore::ChunkStore(std::string baseFolder, std::chrono::milliseconds cleanupDelay)
    : m_base(std::move(baseFolder)), m_delay(cleanupDelay), m_cleaner(std::make_unique<Cleaner>())
{
}

ChunkStore::~ChunkStore() = default;

std::string ChunkStore::chunkFolder(std::string_view id) const
{
    return m_base + "/filechunk_" + std::string(id);
}

void ChunkStore::setErrorSink(ErrorSink sink) { m_sink = std::move(sink); }

// The sink sees the message before it is moved into the result.
ChunkResult ChunkStore::fail(std::string message, std::string_view call, std::string_view func) const
{
    if (m_sink)
        m_sink(message, call, func);
    ChunkResult r;
    r.error = std::move(message);
    return r;
}

ChunkResult ChunkStore::uploadChunk(const UploadFile &req, std::string_view bytes)
{
    // An empty dir means the store's own base folder; the upload route always clears dir.
    const std::string targetDir = req.dir.empty() ? m_base : req.dir;

    // Both values become path elements; anything else could place a file outside its folder.
    if (!isSinglePathElement(req.filename))
        return fail("invalid file name " + req.filename, "Access", {});
    if (!isSinglePathElement(req.id))
        return fail("invalid upload id " + req.id, "Access", {});
    if (req.chunkId < 0 || req.chunkCount < 1)
        return fail("invalid chunk index", "Access", {});

    const std::string target = targetDir + "/" + req.filename;
    {
        // Fails early, before any chunk is stored, when the joined file could not be written.
        Fd probe(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
        if (probe.fd < 0)
            return fail(sysError(errno) + " " + target, "Access", {});
    }
    ::unlink(target.c_str());

    const std::string folder = chunkFolder(req.id);
    // mkdir is not recursive, and an existing folder is what later chunks of the same id expect.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return fail(sysError(errno) + " " + folder, "CheckAndMkDir", "saveChunkFile");

    // Only chunk 0 schedules the removal, so the delay counts from when that chunk arrives.
    if (req.chunkId == 0)
        m_cleaner->schedule(folder, m_delay);

    // E.g. chunk 2 of update.tar.gz is stored as "2-update.tar.gz"; a repeated chunk overwrites
    // its earlier copy through O_TRUNC.
    const std::string chunkPath = folder + "/" + std::to_string(req.chunkId) + "-" + req.filename;
    {
        Fd out(::open(chunkPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (out.fd < 0)
            return fail(sysError(errno) + " " + chunkPath, "OpenFile", "saveChunkFile");
        if (!writeAll(out.fd, bytes.data(), bytes.size()))
            return fail(sysError(errno) + " " + chunkPath, "Open", "saveChunkFile");
        if (::close(out.release()) != 0)
            return fail(sysError(errno) + " " + chunkPath, "Open", "saveChunkFile");
    }

    // Before the last chunk the result carries neither an error nor a joined path.
    if (req.chunkId + 1 < req.chunkCount)
        return {};

    ChunkResult result = join(req, folder, target);
    std::error_code ec;
    // The chunk folder is removed after every join attempt, successful or not.
    fs::remove_all(folder, ec);
    if (result.failed())
        ::unlink(target.c_str()); // a short or broken file is of no use to anybody
    return result;
}

ChunkResult ChunkStore::join(const UploadFile &req, const std::string &folder,
                             const std::string &target)
{
    struct Entry
    {
        long long index;
        std::string name;
    };
    std::vector<Entry> entries;
    {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            return fail(ec.message() + " " + folder, "ReadDir", "mergeChunkFile");
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            // Any name containing the file name is taken as one of its chunks.
            if (name.find(req.filename) != std::string::npos)
                entries.push_back({chunkIndexOf(name), std::move(name)});
        }
        if (ec)
            return fail(ec.message() + " " + folder, "ReadDir", "mergeChunkFile");
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Ties on the index, such as several names parsing to 0, fall back to name order so the
        // order is deterministic.
        return a.index != b.index ? a.index < b.index : a.name < b.name;
    });

    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755));
    if (out.fd < 0)
        return fail(sysError(errno) + " " + target, "OpenFile", "mergeChunkFile");
    std::vector<char> buffer(1 << 20);
    for (const Entry &e : entries) {
        const std::string path = folder + "/" + e.name;
        Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0)
            return fail(sysError(errno) + " " + path, "OpenFile", "mergeChunkFile");
        for (;;) {
            ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(sysError(errno) + " " + path, "ReadFile", "mergeChunkFile");
            }
            if (n == 0)
                break;
            if (!writeAll(out.fd, buffer.data(), static_cast<size_t>(n)))
                return fail(sysError(errno) + " " + target, "Write", "mergeChunkFile");
        }
    }

    struct stat st {};
    // fstat on the open descriptor measures exactly what was written, e.g. chunks totalling 10 MiB
    // against a fileSize of 12 MiB fail here and uploadChunk then unlinks the target.
    if (::fstat(out.fd, &st) != 0)
        return fail(sysError(errno) + " " + target, "Stat", "CheckFileSize");
    if (static_cast<std::int64_t>(st.st_size) != req.fileSize)
        return fail("insufficient disk space", "Stat", "CheckFileSize");
    if (::close(out.release()) != 0)
        return fail(sysError(errno) + " " + target, "Write", "mergeChunkFile");

    ChunkResult r;
    r.joinedPath = target;
    return r;
}

const std::string &uploadFolder()
{
    // Read once on first use, so later changes to TMPDIR have no effect; an unset or empty TMPDIR
    // gives /tmp.
    static const std::string folder = [] {
        const char *t = std::getenv("TMPDIR");
        return std::string(t && *t ? t : "/tmp");
    }();
    return folder;
}

ChunkStore &defaultStore()
{
    // Built on first use with the constructor's default cleanup delay; its Cleaner thread is
    // stopped and joined when static objects are destroyed.
    static ChunkStore store(uploadFolder());
    return store;
}

ChunkResult UploadChunk(const UploadFile &req, std::string_view bytes)
{
    return defaultStore().uploadChunk(req, bytes);
}

} // namespace web::upload
