#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace web::upload {

// One chunk of a file sent in pieces; field names follow the form keys.
struct UploadFile
{
    std::string dir;         // "dir": folder of the joined file, empty = upload folder
    std::string id;          // "id": same for every chunk of one file
    long long chunkId = 0;   // "chunk_id"
    long long chunkCount = 0;// "chunk_count"
    std::string filename;    // "filename"
    std::int64_t fileSize = 0; // "file_size"
};

struct ChunkResult
{
    std::string error;       // non-empty: the chunk was refused or the join failed
    std::string joinedPath;  // non-empty: the file is complete
    bool failed() const { return !error.empty(); }
    bool complete() const { return !failed() && !joinedPath.empty(); }
};

// Reports one failure with the step that failed ("call") and the routine ("func", may be empty).
using ErrorSink = std::function<void(std::string_view message, std::string_view call,
                                     std::string_view func)>;

// A value that may become one path element: no separator, not "." or "..", not empty.
bool isSinglePathElement(std::string_view name);

// Orders chunk file names by the integer in front of the first '-'; no number counts as 0.
long long chunkIndexOf(std::string_view fileName);

// Stores chunks under <base>/filechunk_<id>/<chunk>-<filename> and joins them when the last one
// arrives. Each upload's folder is removed by a timer started with chunk 0, whatever state the
// upload is in, so abandoned uploads do not fill the folder.
class ChunkStore
{
public:
    static constexpr std::chrono::seconds kDefaultCleanupDelay{180};

    explicit ChunkStore(std::string baseFolder,
                        std::chrono::milliseconds cleanupDelay = kDefaultCleanupDelay);
    ~ChunkStore();
    ChunkStore(const ChunkStore &) = delete;
    ChunkStore &operator=(const ChunkStore &) = delete;

    const std::string &baseFolder() const { return m_base; }
    std::string chunkFolder(std::string_view id) const;

    void setErrorSink(ErrorSink sink);

    ChunkResult uploadChunk(const UploadFile &req, std::string_view bytes);

private:
    class Cleaner;
    ChunkResult fail(std::string message, std::string_view call, std::string_view func) const;
    ChunkResult join(const UploadFile &req, const std::string &folder, const std::string &target);

    std::string m_base;
    std::chrono::milliseconds m_delay;
    ErrorSink m_sink;
    std::unique_ptr<Cleaner> m_cleaner;
};

// TMPDIR, or /tmp when it is empty; read once.
const std::string &uploadFolder();

// The process-wide store in uploadFolder() with the standard clean-up delay.
ChunkStore &defaultStore();

// Stores one chunk in the process-wide store.
ChunkResult UploadChunk(const UploadFile &req, std::string_view bytes);

} // namespace web::upload
