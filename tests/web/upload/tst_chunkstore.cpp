/*
 * Exercises ChunkStore, which keeps the numbered chunks of an upload in a folder per upload id and
 * joins them into one file once the last index arrives. Joining follows numeric chunk order and
 * checks the joined size against file_size; a mismatch removes both the chunk folder and the
 * partial file. Filenames and ids with path elements must be refused before anything is written.
 * An upload left incomplete is removed after the store's idle timeout. Each test gets fresh base
 * and outside folders from the fixture.
 */
#include "chunkstore.h"

#include "tmpdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using web::upload::ChunkStore;
using web::upload::UploadFile;

namespace {

using testutil::readFile;
using testutil::TempDir;

// dir is left unset, so the joined file lands in the store's base folder, as the first test
// checks.
UploadFile chunk(long long index, long long count, std::int64_t size, std::string name = "f.bin",
                 std::string id = "u1")
{
    UploadFile f;
    f.id = std::move(id);
    f.chunkId = index;
    f.chunkCount = count;
    f.filename = std::move(name);
    f.fileSize = size;
    return f;
}

struct Fixture : ::testing::Test
{
    TempDir base;
    // The folder above base must stay untouched whatever a client sends.
    TempDir outside;
};

} // namespace

TEST_F(Fixture, ThreeChunksJoinInOrderAndRemoveChunkFolder)
{
    ChunkStore store(base.path());
    const std::string a = "first-", b = "second-", c = "third";
    // 6 + 7 + 5 = 18 bytes, sent as file_size with every chunk.
    const auto size = static_cast<std::int64_t>(a.size() + b.size() + c.size());

    auto r0 = store.uploadChunk(chunk(0, 3, size), a);
    EXPECT_FALSE(r0.failed());
    EXPECT_FALSE(r0.complete());
    auto r1 = store.uploadChunk(chunk(1, 3, size), b);
    EXPECT_FALSE(r1.failed());
    EXPECT_FALSE(r1.complete());
    // Chunks are stored as "<index>-<filename>" inside the upload's chunk folder.
    EXPECT_TRUE(fs::exists(store.chunkFolder("u1") + "/1-f.bin"));

    auto r2 = store.uploadChunk(chunk(2, 3, size), c);
    ASSERT_TRUE(r2.complete()) << r2.error;
    EXPECT_EQ(r2.joinedPath, base.path() + "/f.bin");
    EXPECT_EQ(readFile(r2.joinedPath), a + b + c);
    EXPECT_FALSE(fs::exists(store.chunkFolder("u1")));
}

TEST_F(Fixture, SingleChunkJoinsAtOnce)
{
    ChunkStore store(base.path());
    std::string data(100000, '\0');
    // i*7 cycles through every byte value, zeros included, so the join must keep binary data
    // unchanged.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    auto r = store.uploadChunk(chunk(0, 1, static_cast<std::int64_t>(data.size())), data);
    ASSERT_TRUE(r.complete()) << r.error;
    EXPECT_EQ(readFile(r.joinedPath), data);
}

TEST_F(Fixture, NumericOrderTwoBeforeTen)
{
    ChunkStore store(base.path());
    std::string expected;
    // Produces "<0><1>…<10>". Sorted by name, "10-f" would come before "2-f" and break this order.
    for (int i = 0; i <= 10; ++i)
        expected += "<" + std::to_string(i) + ">";
    // Send 0..10 out of order except the last index, which triggers the join.
    for (int i : {9, 0, 2, 1, 3, 5, 4, 6, 8, 7, 10}) {
        auto r = store.uploadChunk(chunk(i, 11, static_cast<std::int64_t>(expected.size()), "f"),
                                   "<" + std::to_string(i) + ">");
        ASSERT_FALSE(r.failed()) << r.error;
        if (i == 10) {
            ASSERT_TRUE(r.complete());
            EXPECT_EQ(readFile(r.joinedPath), expected);
        }
    }
}

TEST(ChunkIndex, ParsesTheNumberBeforeTheFirstDash)
{
    EXPECT_EQ(web::upload::chunkIndexOf("10-f"), 10);
    EXPECT_EQ(web::upload::chunkIndexOf("2-f-3"), 2);
    EXPECT_EQ(web::upload::chunkIndexOf("x-f"), 0);
    EXPECT_EQ(web::upload::chunkIndexOf("f"), 0);
}

TEST_F(Fixture, SizeMismatchFailsAndLeavesNothing)
{
    ChunkStore store(base.path());
    std::vector<std::string> logged;
    // Receives the message, the failing call and a third value this test ignores; exactly one
    // entry is expected for the failure.
    store.setErrorSink([&](std::string_view msg, std::string_view call, std::string_view) {
        logged.push_back(std::string(call) + ":" + std::string(msg));
    });
    ASSERT_FALSE(store.uploadChunk(chunk(0, 2, 9), "abcd").failed());
    // 4 + 4 = 8 bytes against a file_size of 9. The mismatch is reported as "insufficient disk
    // space".
    auto r = store.uploadChunk(chunk(1, 2, 9), "efgh"); // 8 bytes, one short
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.error, "insufficient disk space");
    EXPECT_FALSE(fs::exists(store.chunkFolder("u1")));
    EXPECT_FALSE(fs::exists(base.path() + "/f.bin"));
    ASSERT_EQ(logged.size(), 1u);
}

TEST_F(Fixture, LastChunkBeforeAGapGivesSizeError)
{
    ChunkStore store(base.path());
    // Index 2 of 3 arrives first, so the join sees only 4 of the 12 bytes and fails on size.
    auto r = store.uploadChunk(chunk(2, 3, 12), "abcd");
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.error, "insufficient disk space");
    EXPECT_FALSE(fs::exists(store.chunkFolder("u1")));
}

class PathElements : public Fixture, public ::testing::WithParamInterface<std::pair<const char *, const char *>>
{
};

TEST_P(PathElements, RefusedAndNothingWrittenOutside)
{
    const auto [name, id] = GetParam();
    // The relative path from base to outside, used as a filename prefix or as the upload id.
    const std::string rel = fs::relative(outside.path(), base.path()).string();
    std::string fname = std::string(name);
    std::string uid = std::string(id);
    // Aim at the neighbouring temporary folder, as an attacker would.
    if (fname == "OUT")
        fname = rel + "/x";
    if (uid == "OUT")
        uid = rel;
    // The temporary folder is shared with other programs: "x" next to base may be theirs.
    const fs::path besideBase = fs::path(base.path()).parent_path() / "x";
    const bool besideBaseBefore = fs::exists(besideBase);
    ChunkStore store(base.path());
    auto r = store.uploadChunk(chunk(0, 1, 4, fname, uid), "evil");
    EXPECT_TRUE(r.failed());
    // Both folders must stay empty, so the refusal has to come before any chunk folder is created.
    EXPECT_TRUE(fs::is_empty(outside.path()));
    EXPECT_TRUE(fs::is_empty(base.path()));
    if (besideBaseBefore)
        EXPECT_FALSE(fs::is_regular_file(besideBase));
    else
        EXPECT_FALSE(fs::exists(besideBase));
}

// The filename cases are "..", a path into outside, "..", and empty; the id cases are "../u", a
// path into outside, and "..".
INSTANTIATE_TEST_SUITE_P(Upload, PathElements,
                         ::testing::Values(std::make_pair("../x", "u1"), std::make_pair("OUT", "u1"),
                                           std::make_pair("..", "u1"), std::make_pair("", "u1"),
                                           std::make_pair("f", "../u"), std::make_pair("f", "OUT"),
                                           std::make_pair("f", "..")));

TEST_F(Fixture, CleanupRemovesAnAbandonedUpload)
{
    // The second argument is the idle timeout. The loop below waits up to 50 × 50 ms for the
    // background removal.
    ChunkStore store(base.path(), std::chrono::milliseconds(200));
    ASSERT_FALSE(store.uploadChunk(chunk(0, 3, 12), "abcd").failed());
    EXPECT_TRUE(fs::exists(store.chunkFolder("u1")));
    for (int i = 0; i < 50 && fs::exists(store.chunkFolder("u1")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(store.chunkFolder("u1")));
}

TEST_F(Fixture, UnwritableTargetFolderIsAnAccessError)
{
    ChunkStore store(base.path());
    UploadFile f = chunk(0, 1, 4);
    // A target folder that does not exist. The error must name dir/f.bin, and the chunk folder
    // must still be removed.
    f.dir = base.path() + "/missing";
    auto r = store.uploadChunk(f, "abcd");
    ASSERT_TRUE(r.failed());
    EXPECT_NE(r.error.find(f.dir + "/f.bin"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(store.chunkFolder("u1")));
}
