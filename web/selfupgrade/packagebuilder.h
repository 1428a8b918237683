#pragma once

#include <string>
#include <vector>

namespace web::selfupgrade {

// A file to put into an upgrade package under its archive name.
struct PackageFile
{
    std::string name;       // name inside the archive (and the manifest)
    std::string sourcePath; // file on disk
    bool listInManifest = true;
};

// Writes an upgrade package: the files plus md5.sig listing the digests of the listed ones,
// encrypted with key. Returns the error text, empty on success.
std::string buildUpgradePackage(const std::string &outPath, const std::vector<PackageFile> &files,
                                const std::string &key);

} // namespace web::selfupgrade
