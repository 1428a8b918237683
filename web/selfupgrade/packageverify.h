#pragma once

#include <string>

namespace web::selfupgrade {

// The folder a package unpacks into: next to it, named after its file name up to the first '.'
// ("/tmp/update.tar.gz" -> "/tmp/update"). Empty when that name would be empty.
std::string extractionFolderFor(const std::string &packagePath);

struct VerifyResult
{
    std::string folder; // the extraction folder, set on success
    std::string error;  // the cause, empty on success
    bool ok() const { return error.empty(); }
};

// Unpacks the package and checks every file the manifest lists against its MD5. On any failure
// the extraction folder is removed again when this call created it (a folder that was already
// there may belong to somebody else and is left alone).
VerifyResult VerifySignature(const std::string &packagePath, const std::string &packageKey);

} // namespace web::selfupgrade
