/*
 * Tests the self-upgrade pieces: the MD5, Base64 and AES-128-CBC helpers, the encrypted manifest
 * of file names and MD5s, and the extraction folder name. It also covers building and verifying a
 * package, rejecting tampered or unsafe archives, untar next to a symlink, and loading the archive
 * library at run time. Packages come either from buildUpgradePackage or from hand-made TarEntry
 * lists passed to writeTarGz, so broken archives can be built directly. One fixed key is used
 * except where a different key is the point.
 */
#include "archivelib.h"
#include "packagemanifest.h"
#include "packagebuilder.h"
#include "packagecrypto.h"
#include "packagetar.h"
#include "packageuntar.h"
#include "packageverify.h"

#include "tarfile.h"
#include "tmpdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace web::selfupgrade;

namespace {

// The wrong-key cases use another string of the same length, so only the key content differs.
const std::string kKey = "0123456789abcdef";

using testutil::readFile;
using testutil::TempDir;
using testutil::writeFile;

// Encrypts the name/MD5 pairs into the manifest member. value() throws if encoding fails, which
// fails the test.
TarEntry manifest(const std::vector<SignST> &entries, const std::string &key = kKey)
{
    return tarFile(kManifestName, encodeManifest(entries, key).value());
}

} // namespace

TEST(PackageCrypto, KnownDigestsAndRoundTrips)
{
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Lengths 0 to 4 cover every Base64 padding case, and 1000 bytes of 0xff add several AES
    // blocks of non-ASCII data.
    for (const std::string &s : std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string(1000, '\xff')}) {
        EXPECT_EQ(base64Decode(base64Encode(s)).value(), s);
        EXPECT_EQ(aes128CbcDecrypt(kKey, aes128CbcEncrypt(kKey, s).value()).value(), s);
    }
    EXPECT_EQ(base64Encode("abcd"), "YWJjZA==");
    EXPECT_FALSE(base64Decode("@@@@").has_value());
    // A five-character key yields no ciphertext.
    EXPECT_FALSE(aes128CbcEncrypt("short", "x").has_value());

    TempDir d;
    // md5HexOfFile must match the in-memory digest for a file over 3 MiB. For a missing file it
    // returns nothing and fills err.
    std::string big(3 * 1024 * 1024 + 17, 'q');
    writeFile(d.path() + "/big", big);
    EXPECT_EQ(md5HexOfFile(d.path() + "/big").value(), md5Hex(big));
    std::string err;
    EXPECT_FALSE(md5HexOfFile(d.path() + "/none", &err).has_value());
    EXPECT_FALSE(err.empty());
}

TEST(Manifest, RoundTripAndBadTexts)
{
    std::vector<SignST> in{{"vorelv3-web", md5Hex("x")}, {"sub/y", md5Hex("y")}};
    std::string err;
    auto out = decodeManifest(encodeManifest(in, kKey).value(), kKey, &err);
    ASSERT_TRUE(out.has_value()) << err;
    ASSERT_EQ(out->size(), 2u);
    EXPECT_EQ((*out)[1].Filename, "sub/y");
    EXPECT_EQ((*out)[1].Md5, md5Hex("y"));

    // Empty plaintext, wrong key, no JSON array, no Base64.
    EXPECT_FALSE(decodeManifest(base64Encode(aes128CbcEncrypt(kKey, "").value()), kKey, &err));
    EXPECT_EQ(err, "EncryptionStringError");
    EXPECT_FALSE(decodeManifest(encodeManifest(in, kKey).value(), "fedcba9876543210", &err));
    EXPECT_FALSE(decodeManifest(base64Encode(aes128CbcEncrypt(kKey, "{}").value()), kKey, &err));
    EXPECT_FALSE(decodeManifest("not base64!", kKey, &err));
}

TEST(ExtractionFolder, NameUpToTheFirstDot)
{
    // The package path is cut at the first dot of its file name, so "a.b.c" gives "a". A name that
    // starts with a dot gives an empty result.
    EXPECT_EQ(extractionFolderFor("/tmp/update.tar.gz"), "/tmp/update");
    EXPECT_EQ(extractionFolderFor("/tmp/a.b.c"), "/tmp/a");
    EXPECT_EQ(extractionFolderFor("/tmp/.tar.gz"), "");
}

TEST(Verify, BuiltPackageVerifiesAndUnpacks)
{
    TempDir d;
    writeFile(d.path() + "/prog", "#!/bin/sh\necho new\n");
    fs::permissions(d.path() + "/prog", fs::perms(0755));
    writeFile(d.path() + "/extra", "not listed");
    const std::string pkg = d.path() + "/up.tar.gz";
    ASSERT_EQ(buildUpgradePackage(pkg, {{"prog", d.path() + "/prog", true},
                                        {"extra", d.path() + "/extra", false}}, kKey), "");
    // VerifySignature unpacks into the folder named from the package, keeps the owner exec bit,
    // and also extracts the file whose content reads "not listed".
    auto r = VerifySignature(pkg, kKey);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.folder, d.path() + "/up");
    EXPECT_EQ(readFile(r.folder + "/prog"), "#!/bin/sh\necho new\n");
    EXPECT_EQ(fs::status(r.folder + "/prog").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(readFile(r.folder + "/extra"), "not listed");
}

struct BadPackage
{
    const char *label;
    std::vector<TarEntry> entries;
};

class VerifyFailures : public ::testing::TestWithParam<BadPackage>
{
};

// Every bad package must fail and leave the temp folder holding only the package itself: no
// extraction folder, nothing beside it, and nothing one level up reached through "..".
TEST_P(VerifyFailures, FailAndLeaveNoFolder)
{
    TempDir d;
    const std::string pkg = d.path() + "/up.tar.gz";
    ASSERT_EQ(writeTarGz(pkg, GetParam().entries), "");
    auto r = VerifySignature(pkg, kKey);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(fs::exists(d.path() + "/up"));
    // Only the package itself is left; nothing landed next to it or above it.
    size_t n = 0;
    for (auto &e : fs::directory_iterator(d.path())) {
        (void)e;
        ++n;
    }
    EXPECT_EQ(n, 1u);
    EXPECT_FALSE(fs::exists(fs::path(d.path()).parent_path() / "x-escaped"));
}

// In "tampered" the content and the listed MD5 differ by one character. The dotdot and absolute
// cases use an empty manifest, so only the path check can reject them.
INSTANTIATE_TEST_SUITE_P(
    Package, VerifyFailures,
    ::testing::Values(
        BadPackage{"tampered", {tarFile("prog", "new program!"), manifest({{"prog", md5Hex("new program.")}})}},
        BadPackage{"listed file missing", {manifest({{"prog", md5Hex("p")}})}},
        BadPackage{"no manifest", {tarFile("prog", "p")}},
        BadPackage{"other key", {tarFile("prog", "p"), manifest({{"prog", md5Hex("p")}}, "fedcba9876543210")}},
        BadPackage{"dotdot entry", {tarFile("prog", "p"), tarFile("../x-escaped", "evil"),
                                    manifest({{"prog", md5Hex("p")}})}},
        BadPackage{"dotdot inside", {tarFile("a/../../x-escaped", "evil"), manifest({})}},
        BadPackage{"absolute entry", {tarFile("/tmp/x-escaped-abs", "evil"), manifest({})}}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so every other label character
        // becomes '_'.
        std::string s = info.param.label;
        for (char &c : s)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

TEST(Verify, NotAnArchive)
{
    TempDir d;
    writeFile(d.path() + "/up.tar.gz", "this is not gzip");
    auto r = VerifySignature(d.path() + "/up.tar.gz", kKey);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(fs::exists(d.path() + "/up"));
}

TEST(Untar, NeverWritesThroughALinkInTheFolder)
{
    TempDir d, outside;
    const std::string pkg = d.path() + "/p.tar.gz";
    const std::string folder = d.path() + "/p";
    fs::create_directory(folder);
    // A link left in the folder must not lead a later entry outside: it is either refused or
    // replaced by a real folder.
    fs::create_directory_symlink(outside.path(), folder + "/lnk");
    // The entry "lnk/x" would reach the outside folder through the symlink. UnTar must either
    // fail, or replace the link with a real folder and write x there; either way, outside stays
    // empty.
    ASSERT_EQ(writeTarGz(pkg, {tarFile("ok", "fine"), tarFile("lnk/x", "evil")}), "");
    const std::string err = UnTar(pkg, folder);
    EXPECT_TRUE(fs::is_empty(outside.path()));
    if (err.empty()) {
        EXPECT_FALSE(fs::is_symlink(folder + "/lnk"));
        EXPECT_EQ(readFile(folder + "/lnk/x"), "evil");
    }
}

TEST(ArchiveLibrary, LoadFailuresAreErrorsNotCrashes)
{
    std::string error;
    // The error names the library that could not be loaded.
    EXPECT_EQ(loadArchiveApi("libvorel-no-such-archive.so.13", &error), nullptr);
    EXPECT_NE(error.find("libvorel-no-such-archive.so.13"), std::string::npos) << error;
    // A library that loads but lacks the entry points: the first missing function is named.
    error.clear();
    // libc loads but lacks the archive functions, and the error names archive_error_string, the
    // first one missing.
    EXPECT_EQ(loadArchiveApi("libc.so.6", &error), nullptr);
    EXPECT_NE(error.find("archive_error_string"), std::string::npos) << error;
    error.clear();
    const ArchiveApi *api = archiveApi(&error);
    ASSERT_NE(api, nullptr) << error;
    // A second call returns the same table pointer as the first.
    EXPECT_EQ(archiveApi(&error), api);
}
