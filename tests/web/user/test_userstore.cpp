// Account store file: format compatibility with openssl, start-up cases, error texts, locking.
#include "runprog.h"
#include "tmpdir.h"

#include "usercrypto.h"
#include "userstore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace web::user;
using testutil::TempDir;

namespace {

const std::string kKey = "Wm7#kQz2%Lp9$vTe";
const std::string kKeyHex = "576d37236b517a32254c703924765465";
const std::string kHash1234 = "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4";
const std::string kHashAbcd = "88d4266fd4e6338d13b845fcf289579d209c897823b9217da3e161936f031589";

// Writer injected into StorageST. It writes the data and applies the mode it is given, so the
// tests can check the mode StorageST asks for. The empty string it returns means success.
std::string plainWriter(const std::string &path, const std::string &data, unsigned mode)
{
    testutil::writeFile(path, data);
    ::chmod(path.c_str(), mode);
    return {};
}

// Decrypts a store file with the openssl command line tool.
std::string opensslDecrypt(const TempDir &dir, const std::string &file, const std::string &keyHex = kKeyHex)
{
    const std::string out = dir.file("plain.out");
    ::unlink(out.c_str());
    const auto r = testutil::runProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-K", keyHex, "-iv",
                                         keyHex, "-a", "-A", "-in", file, "-out", out});
    EXPECT_EQ(r.status, 0) << "openssl could not decrypt " << file;
    return testutil::readFile(out);
}

// Encrypts plain text the way another implementation would, with the openssl tool.
std::string opensslEncrypt(const TempDir &dir, const std::string &plain, const std::string &keyHex = kKeyHex)
{
    testutil::writeFile(dir.file("plain.in"), plain);
    const auto r = testutil::runProgram({"openssl", "enc", "-e", "-aes-128-cbc", "-K", keyHex, "-iv",
                                         keyHex, "-a", "-A", "-in", dir.file("plain.in"), "-out",
                                         dir.file("cipher.out")});
    EXPECT_EQ(r.status, 0);
    return testutil::readFile(dir.file("cipher.out"));
}

} // namespace

TEST(UserStoreFile, FirstStartWritesEmptyStoreThenBuiltInAccounts)
{
    TempDir dir;
    const std::string path = dir.file("user.txt");
    // The file does not exist yet, so load reports Created and writes an empty JSON object.
    StorageST store(path, kKey, plainWriter);
    ASSERT_EQ(store.load(), StorageST::LoadResult::Created);
    EXPECT_EQ(opensslDecrypt(dir, path), "{}");

    // initAdmin hashes both passwords and rewrites the file. The expected text shows two-space
    // indentation and keys in sorted order.
    store.initAdmin("abcd", "1234");
    const std::string expected = "{\n"
                                 "  \"users\": {\n"
                                 "    \"admin\": {\n"
                                 "      \"password\": \"" + kHash1234 + "\",\n"
                                 "      \"username\": \"admin\"\n"
                                 "    },\n"
                                 "    \"root\": {\n"
                                 "      \"password\": \"" + kHashAbcd + "\",\n"
                                 "      \"username\": \"root\"\n"
                                 "    }\n"
                                 "  }\n"
                                 "}";
    EXPECT_EQ(opensslDecrypt(dir, path), expected);
    const std::string text = testutil::readFile(path);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "Base64 must be written without line breaks";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // plainWriter applies whatever mode StorageST passes, so 0644 here is the mode StorageST
    // chose.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(UserStoreFile, FileMadeElsewhereIsRead)
{
    TempDir dir;
    // Another implementation's output: compact JSON, unknown extra fields, a trailing newline.
    const std::string cipher = opensslEncrypt(
        dir, R"({"users":{"root":{"password":"x1","username":"root","extra":1}},"version":2})");
    // Compact JSON, an unknown per-user field, an unknown top-level field and a trailing newline
    // must all be accepted; the extras are dropped.
    const auto users = decodeStoreFile(cipher + "\n", kKey);
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ(users->at("root").Password, "x1");
    EXPECT_EQ(users->at("root").Username, "root");

    const auto empty = decodeStoreFile(opensslEncrypt(dir, "{}"), kKey);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(UserStoreFile, RootOnlyFileGainsAdminAndKeepsRootHash)
{
    TempDir dir;
    const std::string path = dir.file("user.txt");
    testutil::writeFile(path, opensslEncrypt(dir, R"({"users":{"root":{"password":"0000stored","username":"root"}}})"));
    StorageST store(path, kKey, plainWriter);
    // An existing file loads as Loaded, not Created.
    ASSERT_EQ(store.load(), StorageST::LoadResult::Loaded);
    store.initAdmin("abcd", "1234");

    const auto onDisk = decodeStoreFile(testutil::readFile(path), kKey);
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->size(), 2u);
    // initAdmin keeps an existing root entry untouched and adds only the missing admin account,
    // hashing "1234" to kHash1234.
    EXPECT_EQ(onDisk->at("root").Password, "0000stored");
    EXPECT_EQ(onDisk->at("admin").Password, kHash1234);
    EXPECT_EQ(onDisk->at("admin").Username, "admin");
}

TEST(UserStoreFile, UnreadableFilesAreRefusedAndLeftAlone)
{
    TempDir dir;
    const std::string good = encodeStoreFile({{"root", {"root", kHashAbcd}}}, kKey);
    const struct {
        const char *name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not base64", "%%%% not base64 %%%%"},
        {"truncated", good.substr(0, good.size() - 4)},
        {"half a block", web::user::crypto::base64Encode("0123456789abcde")},
        {"other key", opensslEncrypt(dir, R"({"users":{}})", "00112233445566778899aabbccddeeff")},
        {"not json", opensslEncrypt(dir, "hello")},
        {"users not an object", opensslEncrypt(dir, R"({"users":[1,2]})")},
        {"password not a string", opensslEncrypt(dir, R"({"users":{"a":{"password":5}}})")},
        {"json array", opensslEncrypt(dir, "[]")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("user.txt");
        testutil::writeFile(path, c.content);
        int writes = 0;
        // The counting writer shows that load never writes to the disk when the existing file
        // cannot be read.
        StorageST store(path, kKey, [&](const std::string &, const std::string &, unsigned) {
            ++writes;
            return std::string();
        });
        EXPECT_EQ(store.load(), StorageST::LoadResult::Unreadable);
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(testutil::readFile(path), c.content);
    }
}

TEST(UserStoreOps, ErrorsAndRewrites)
{
    TempDir dir;
    const std::string path = dir.file("user.txt");
    StorageST store(path, kKey, plainWriter);
    ASSERT_EQ(store.load(), StorageST::LoadResult::Created);

    // Operations return an empty string on success and a fixed error text otherwise. A duplicate
    // add keeps the first entry, as the hash check below shows.
    EXPECT_EQ(store.UserAdd("bob", {"bob", passwordHash("pw")}), "");
    EXPECT_EQ(store.UserAdd("bob", {"bob", passwordHash("other")}), "UserAlreadyExists");
    EXPECT_EQ(store.GetUserInfo("bob")->Password, passwordHash("pw"));
    EXPECT_EQ(store.UserEdit("nobody", {"nobody", "x"}), "UserNotFound");
    EXPECT_EQ(store.UserDelete("nobody"), "UserNotFound");
    EXPECT_FALSE(store.GetUserInfo("nobody"));

    EXPECT_EQ(store.UserEdit("bob", {"bob", passwordHash("new")}), "");
    // Each successful edit or delete rewrites the file at once, so the disk matches memory after
    // every call.
    EXPECT_EQ(decodeStoreFile(testutil::readFile(path), kKey)->at("bob").Password, passwordHash("new"));
    EXPECT_EQ(store.UserDelete("bob"), "");
    EXPECT_TRUE(decodeStoreFile(testutil::readFile(path), kKey)->empty());
}

TEST(UserStoreOps, FailedWriteKeepsChangeInMemoryAndReportsIt)
{
    TempDir dir;
    std::vector<std::string> reported;
    bool diskFull = false;
    StorageST store(
        dir.file("user.txt"), kKey,
        [&](const std::string &p, const std::string &d, unsigned m) {
            // Once diskFull is set, the writer fails with a message that UserAdd passes back to
            // its caller.
            return diskFull ? std::string("no space left on device") : plainWriter(p, d, m);
        },
        [&](std::string_view call, std::string_view) { reported.emplace_back(call); });
    ASSERT_EQ(store.load(), StorageST::LoadResult::Created);
    diskFull = true;
    EXPECT_EQ(store.UserAdd("bob", {"bob", "h"}), "no space left on device");
    // The added user stays in memory even though the write failed.
    EXPECT_TRUE(store.GetUserInfo("bob"));
    // The reporter gets the failing call's name, and it is called just once for the single failed
    // write.
    EXPECT_EQ(reported, std::vector<std::string>{"WriteFile"});
}

TEST(UserStoreOps, ConcurrentChangesNeverInterleaveWrites)
{
    TempDir dir;
    const std::string path = dir.file("user.txt");
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    StorageST store(path, kKey, [&](const std::string &p, const std::string &d, unsigned m) {
        // fetch_add returns the previous count, so a nonzero value means another thread was
        // already inside the writer.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        auto r = plainWriter(p, d, m);
        inside.fetch_sub(1);
        return r;
    });
    ASSERT_EQ(store.load(), StorageST::LoadResult::Created);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            // 4 threads times 25 distinct names gives 100 users, all of which must be on disk
            // after the last write.
            for (int i = 0; i < 25; ++i) {
                const std::string name = "u" + std::to_string(t) + "_" + std::to_string(i);
                store.UserAdd(name, {name, "h"});
                store.GetUserInfo(name);
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(decodeStoreFile(testutil::readFile(path), kKey)->size(), 100u);
}

TEST(UserCrypto, Base64RejectsMalformedText)
{
    using web::user::crypto::base64Decode;
    EXPECT_EQ(base64Decode("aGVsbG8="), "hello");
    // CR and LF inside the text are skipped, but a space is not.
    EXPECT_EQ(base64Decode("aGVs\r\nbG8="), "hello");
    // The bad inputs cover missing padding, excess padding, padding in the middle, a stray space
    // and other malformed endings; each must decode to nothing.
    for (const char *bad : {"aGVsbG8", "aGVsbG8==", "aGV=bG8=", "aGVsbG9=", "a===", "aGVs bG8="})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(UserCrypto, Base64UrlDecodesEveryByteAndRejectsForeignSymbols)
{
    using namespace std::string_literals;
    using web::user::crypto::base64UrlDecode;
    using web::user::crypto::base64UrlEncode;
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // Lengths 0 to 3 cover every remainder modulo 3, and 256 bytes contain every byte value, so
    // each symbol of the alphabet takes part in a round trip.
    for (std::size_t len : {0u, 1u, 2u, 3u, 255u, 256u})
        EXPECT_EQ(base64UrlDecode(base64UrlEncode(all.substr(0, len))), all.substr(0, len)) << len;
    // The URL alphabet uses '-' and '_', and takes no padding: three symbols give two bytes.
    EXPECT_EQ(base64UrlDecode("-_8"), "\xfb\xff"s);
    // Standard-alphabet symbols, padding, bytes above 0x7F, NUL, a dangling symbol, set trailing bits.
    for (const std::string &bad : {"ab+c"s, "ab/c"s, "YQ=="s, "YQ\xc3\xa9"s, "\xffYQ"s, "YQ\0"s, "YWJjZ"s, "YR"s})
        EXPECT_FALSE(base64UrlDecode(bad)) << bad;
}
