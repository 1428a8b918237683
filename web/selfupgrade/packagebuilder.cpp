/*
 * Builds an upgrade package from files on disk. It checks each source file and computes its MD5,
 * then collects tar entries. It appends an encrypted md5.sig manifest as the last entry and writes
 * everything as a gzip tar. Returns the first error text met, otherwise writeTarGz's result.
 */
#include "packagebuilder.h"

#include "packagemanifest.h"
#include "packagecrypto.h"
#include "packagetar.h"
#include "packageuntar.h"

#include <sys/stat.h>

namespace web::selfupgrade {

std::string buildUpgradePackage(const std::string &outPath, const std::vector<PackageFile> &files,
                                const std::string &key)
{
    if (key.size() != 16)
        return "the package key must be 16 characters";
    std::vector<SignST> manifest;
    std::vector<TarEntry> entries;
    for (const PackageFile &f : files) {
        if (!isSafeEntryName(f.name))
            return "bad archive name " + f.name;
        // md5.sig is reserved because the builder appends its own entry with that name after the
        // loop.
        if (f.name == kManifestName)
            return std::string(kManifestName) + " is written by the builder";
        struct stat st {};
        if (::stat(f.sourcePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return f.sourcePath + " is not a regular file";
        std::string error;
        auto digest = md5HexOfFile(f.sourcePath, &error);
        if (!digest)
            return error;
        // Unlisted files are still hashed above, so an unreadable file fails the build even when
        // it is not listed.
        if (f.listInManifest)
            manifest.push_back({f.name, *digest});
        TarEntry e;
        e.name = f.name;
        e.sourcePath = f.sourcePath;
        // Only the permission bits are kept; setuid, setgid, sticky and file-type bits are
        // dropped.
        e.mode = st.st_mode & 0777;
        entries.push_back(std::move(e));
    }
    auto sig = encodeManifest(manifest, key);
    if (!sig)
        return "manifest encryption failed";
    TarEntry s;
    s.name = kManifestName;
    s.data = *sig;
    entries.push_back(std::move(s));
    return writeTarGz(outPath, entries);
}

} // namespace web::selfupgrade
