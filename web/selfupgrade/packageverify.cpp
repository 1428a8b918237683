/*
 * Unpacks a package next to itself and checks its contents against the manifest it carries.
 * extractionFolderFor picks the folder, UnTar fills it, and checkManifest decodes kManifestName
 * with the package key and compares the MD5 of each listed file. VerifySignature removes the
 * folder on failure only when it did not exist before the call.
 */
#include "packageverify.h"

#include "packagemanifest.h"
#include "packagecrypto.h"
#include "packageuntar.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace web::selfupgrade {

std::string extractionFolderFor(const std::string &packagePath)
{
    const fs::path p(packagePath);
    const std::string name = p.filename().string();
    // Cut at the first '.', e.g. "update.tar.gz" gives "update", while ".hidden" gives an empty
    // stem and so no folder.
    const std::string stem = name.substr(0, name.find('.'));
    if (stem.empty())
        return {};
    return (p.parent_path() / stem).string();
}

namespace {

std::string checkManifest(const std::string &folder, const std::string &key)
{
    std::ifstream in(folder + "/" + kManifestName, std::ios::binary);
    if (!in)
        return std::string("open ") + kManifestName + ": missing";
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto entries = decodeManifest(ss.str(), key, &error);
    if (!entries)
        return error;
    for (const SignST &e : *entries) {
        auto digest = md5HexOfFile(folder + "/" + e.Filename, &error);
        if (!digest)
            return error;
        if (*digest != e.Md5)
            return "verify fail";
    }
    return {};
}

} // namespace

VerifyResult VerifySignature(const std::string &packagePath, const std::string &packageKey)
{
    VerifyResult r;
    const std::string folder = extractionFolderFor(packagePath);
    if (folder.empty()) {
        r.error = "package name gives no extraction folder";
        return r;
    }
    std::error_code ec;
    // The error_code overload makes a failed check read as false instead of throwing; it must run
    // before UnTar creates the folder.
    const bool existed = fs::exists(folder, ec);
    r.error = UnTar(packagePath, folder);
    if (r.error.empty())
        r.error = checkManifest(folder, packageKey);
    if (!r.error.empty()) {
        // A folder that was already there is left in place with whatever the failed unpacking
        // wrote into it.
        if (!existed)
            fs::remove_all(folder, ec);
        return r;
    }
    r.folder = folder;
    return r;
}

} // namespace web::selfupgrade
