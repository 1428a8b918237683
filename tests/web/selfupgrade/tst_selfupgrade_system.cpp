// The whole upgrade through the real service: upload in chunks, verification, hand-over through
// /exit/:pid, install over the running program's file and restart.
#include "packagecrypto.h"
#include "packagemanifest.h"
#include "packagetar.h"
#include "settings.h"
#include "tarfile.h"
#include "webservice_process.h"

#include <gtest/gtest.h>

using namespace webtest;
using namespace web::selfupgrade;

namespace {

// This fixed port is usable only because main moved the test into its own network namespace. When
// that fails, every fixture test is skipped.
constexpr int kPort = 8080; // inside this test's own network namespace
const std::string kProgram = "vorelv3-web";

// Set once in main before RUN_ALL_TESTS. Empty means the namespace is in place; otherwise SetUp
// skips each test with this text.
std::string g_skipReason;

// Outcome of one chunk POST. status stays 0 when no response arrived, and message stays empty
// unless the body is JSON with a string "message".
struct Reply
{
    int status = 0;
    std::string message;
};

// Sends data as chunks of at most chunkSize bytes; returns the reply of every chunk.
std::vector<Reply> upload(const std::string &token, const std::string &data, const std::string &filename,
                          size_t chunkSize, const std::string &id = "up1")
{
    httplib::Client c("127.0.0.1", kPort);
    c.set_read_timeout(30, 0);
    // Ceiling division, with at least one chunk so empty data still sends one empty chunk.
    // Example: 10 bytes with chunkSize 4 gives (10+3)/4 = 3 chunks of 4, 4 and 2 bytes.
    const size_t count = std::max<size_t>(1, (data.size() + chunkSize - 1) / chunkSize);
    std::vector<Reply> out;
    for (size_t i = 0; i < count; ++i) {
        // Every chunk repeats the upload id, the chunk count, the filename and the full file_size;
        // only chunk_id and the slice differ. substr clips the last slice to what remains.
        httplib::MultipartFormDataItems items{
            {"id", id, "", ""},
            {"chunk_id", std::to_string(i), "", ""},
            {"chunk_count", std::to_string(count), "", ""},
            {"filename", filename, "", ""},
            {"file_size", std::to_string(data.size()), "", ""},
            {"file", data.substr(i * chunkSize, chunkSize), filename, "application/octet-stream"}};
        httplib::Headers h;
        // An empty token sends no Authorization header at all, which the anonymous case uses to
        // get 401.
        if (!token.empty())
            h.emplace("Authorization", token);
        auto res = c.Post("/selfupgrade", h, items);
        Reply r;
        if (res) {
            r.status = res->status;
            // With allow_exceptions false, bad JSON gives a discarded value instead of throwing.
            auto j = nlohmann::json::parse(res->body, nullptr, false);
            if (!j.is_discarded() && j.contains("message") && j["message"].is_string())
                r.message = j["message"].get<std::string>();
        }
        out.push_back(r);
    }
    return out;
}

// writeTarGz returns an empty string on success. The archive is read back into memory and its file
// deleted, so each case builds from scratch.
std::string tarGz(const std::string &dir, const std::vector<TarEntry> &entries)
{
    const std::string path = dir + "/pkg-build.tar.gz";
    EXPECT_EQ(writeTarGz(path, entries), "");
    std::string data = readFile(path);
    fs::remove(path);
    return data;
}

// Lists the md5 of each name/data pair, encoded with the same default package key that
// writeSettings gives the service. value() assumes encoding succeeded.
TarEntry manifestOf(const std::vector<std::pair<std::string, std::string>> &files)
{
    std::vector<SignST> list;
    for (const auto &[name, data] : files)
        list.push_back({name, md5Hex(data)});
    return tarFile(kManifestName, encodeManifest(list, web::kDefaultPackageKey).value());
}

// Looks for the name in /proc/<pid>/maps. If the process is gone, the read is empty and the result
// is false.
bool mapsLibrary(pid_t pid, const std::string &name)
{
    return readFile("/proc/" + std::to_string(pid) + "/maps").find(name) != std::string::npos;
}

class SelfUpgradeSystem : public ::testing::Test
{
protected:
    // Each test gets a fresh TempRoot, a copy of the built binary as the installed program,
    // settings, a running service and a token. An upgrade therefore overwrites the copy, never the
    // build output.
    void SetUp() override
    {
        if (!g_skipReason.empty())
            GTEST_SKIP() << g_skipReason;
        ASSERT_TRUE(fs::exists(webBinary())) << webBinary();
        installed = root.path() + "/install/" + kProgram;
        fs::create_directories(root.path() + "/install");
        fs::copy_file(webBinary(), installed);
        fs::permissions(installed, fs::perms(0755));
        writeSettings(root.home(), kProgram, web::kDefaultPackageKey);
        service = std::make_unique<WebService>(installed, root.home(), root.tmp(), kPort);
        ASSERT_TRUE(service->start(root.path() + "/service.log"));
        // Login is attempted only after /version answers; on failure the service log is printed.
        idcode = waitForIdcode(kPort, std::chrono::seconds(20));
        ASSERT_FALSE(idcode.empty()) << readFile(root.path() + "/service.log");
        token = login(kPort);
        ASSERT_FALSE(token.empty());
    }
    void TearDown() override
    {
        // stop also ends the instance named in the pid file, which after an upgrade is the
        // restarted process that is not this test's child.
        if (service)
            service->stop();
    }

    // Everything in TMPDIR except the service's own pid file.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        // The pid file is skipped because the running service keeps it in TMPDIR.
        for (auto &e : fs::directory_iterator(root.tmp())) {
            std::string n = e.path().filename().string();
            if (n != kProgram + ".pid")
                names.push_back(n);
        }
        return names;
    }

    TempRoot root;
    std::string installed;
    std::unique_ptr<WebService> service;
    std::string idcode;
    std::string token;
};

} // namespace

TEST_F(SelfUpgradeSystem, PackageFromMkpackageReplacesAndRestartsTheService)
{
    // A newer build of itself: the same program with bytes appended, which an ELF file ignores.
    const std::string newBuild = readFile(webBinary()) + "\nnewer build " + idcode + "\n";
    const std::string src = root.path() + "/pkgsrc";
    fs::create_directories(src);
    writeFile(src + "/" + kProgram, newBuild, 0755);
    writeFile(src + "/README", "notes", 0644);
    const std::string pkg = root.path() + "/update.tar.gz";
    // mkpackage builds an upgrade package with the program as the main file and README as an extra
    // entry.
    const std::string cmd = mkpackageBinary() + " upgrade -o " + pkg + " " + src + "/" + kProgram
                          + " -extra " + src + "/README";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const std::string data = readFile(pkg);
    // A chunk size of size/3+1 always yields three chunks once the package exceeds a few bytes.
    // Example: 900 bytes gives 301, so count = 1200/301 = 3, with chunks of 301, 301 and 298.
    auto replies = upload(token, data, "update.tar.gz", data.size() / 3 + 1);
    ASSERT_EQ(replies.size(), 3u);
    // Only the final chunk completes the upload, so only its reply reports the upgrade starting.
    EXPECT_EQ(replies[0].message, "Upload success, Waiting for upgrade");
    EXPECT_EQ(replies[1].message, "Upload success, Waiting for upgrade");
    EXPECT_EQ(replies[2].status, 200);
    EXPECT_EQ(replies[2].message, "Upgrading");

    // The old instance stops through /exit/:pid ...
    EXPECT_TRUE(service->waitExit(std::chrono::seconds(15)));
    // ... and a new one, started from the installed file, answers with a new idcode.
    const std::string newId = waitForIdcode(kPort, std::chrono::seconds(20), idcode);
    EXPECT_FALSE(newId.empty()) << readFile(root.path() + "/service.log");
    EXPECT_NE(newId, idcode);
    EXPECT_TRUE(readFile(installed) == newBuild) << "installed file was not replaced";
    // After install, the uploaded archive is gone from TMPDIR while the unpacked program copy
    // remains under update/.
    EXPECT_FALSE(fs::exists(root.tmp() + "/update.tar.gz"));
    EXPECT_TRUE(fs::exists(root.tmp() + "/update/" + kProgram + ".tmp"));
}

TEST_F(SelfUpgradeSystem, RefusedPackagesLeaveNothingBehind)
{
    const std::string prog = "#!/bin/sh\necho new\n";
    struct Case
    {
        const char *label;
        std::vector<TarEntry> entries;
        const char *message;
    };
    // Each case should fail at a different check. These are: content that does not match its md5
    // in the manifest, a package with no entry named after the program, an extra entry with a ".."
    // path, and bytes that are not an archive. All are expected to answer 500.
    std::vector<Case> cases{
        {"tampered", {tarFile(kProgram, "#!/bin/sh\necho NEW\n", 0755), manifestOf({{kProgram, prog}})}, "verify fail"},
        {"without program", {tarFile("other", prog, 0755), manifestOf({{"other", prog}})}, "package not found"},
        {"dotdot entry", {tarFile(kProgram, prog, 0755), tarFile("../x", "evil", 0755), manifestOf({{kProgram, prog}})}, "verify fail"},
        {"not an archive", {}, "verify fail"},
    };
    // The archive library is loaded by the first verification, not at start (idle memory).
    EXPECT_FALSE(mapsLibrary(service->pid(), "libarchive.so"));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::string data = c.entries.empty() ? std::string("plain text") : tarGz(root.path(), c.entries);
        // A distinct upload id per case keeps their chunk folders apart. The 1 MiB chunk size
        // sends each package as a single chunk.
        auto replies = upload(token, data, "pkg.tar.gz", 1 << 20, "case" + std::to_string(n++));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, 500);
        EXPECT_EQ(replies[0].message, c.message);
        // After each refusal TMPDIR must hold only the pid file.
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        // Checks that nothing named x was written beside TMPDIR by the ".." entry.
        EXPECT_FALSE(fs::exists(root.path() + "/x"));
    }
    // The service went on serving with the old program.
    EXPECT_EQ(waitForIdcode(kPort, std::chrono::seconds(2)), idcode);
    // By now verification has run, so the library must be mapped.
    EXPECT_TRUE(mapsLibrary(service->pid(), "libarchive.so"));
    EXPECT_TRUE(readFile(installed) == readFile(webBinary()));
}

TEST_F(SelfUpgradeSystem, UploadNeedsATokenAndChecksChunks)
{
    // No token means no Authorization header, and the service rejects the request before looking
    // at the chunk.
    auto anon = upload("", "abc", "f.bin", 10);
    ASSERT_EQ(anon.size(), 1u);
    EXPECT_EQ(anon[0].status, 401);
    EXPECT_EQ(anon[0].message, "missing or malformed jwt");

    // file_size one byte larger than what is sent.
    httplib::Client c("127.0.0.1", kPort);
    // file_size is 4 while the file part carries 3 bytes. The service reports this size mismatch
    // as "insufficient disk space", as the chunk store does.
    httplib::MultipartFormDataItems items{{"id", "s1", "", ""},          {"chunk_id", "0", "", ""},
                                          {"chunk_count", "1", "", ""},   {"filename", "f.bin", "", ""},
                                          {"file_size", "4", "", ""},     {"file", "abc", "f.bin", ""}};
    auto res = c.Post("/selfupgrade", {{"Authorization", token}}, items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_NE(res->body.find("insufficient disk space"), std::string::npos);

    // Index 3 is the filename and index 0 the id. The new id keeps the earlier failed upload's
    // state out of the way while a path-like filename is tried.
    items[3].content = "../x";
    items[0].content = "s2";
    res = c.Post("/selfupgrade", {{"Authorization", token}}, items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_FALSE(fs::exists(root.path() + "/x"));

    // Without the file part the form is incomplete, which yields 400 rather than the 500 of the
    // checks above.
    items.pop_back();
    res = c.Post("/selfupgrade", {{"Authorization", token}}, items);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The namespace must exist before any fixture starts a service on the fixed port.
    // InitGoogleTest runs first so gtest flags are consumed.
    g_skipReason = enterPrivateNetwork();
    return RUN_ALL_TESTS();
}
