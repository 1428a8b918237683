#pragma once

#include <string>
#include <vector>

namespace web::selfupgrade {

// One entry of a tar.gz to be written: a file (from memory or from a file on disk) or a folder.
struct TarEntry
{
    std::string name;
    std::string data;       // used when sourcePath is empty
    std::string sourcePath; // read from here when set
    unsigned mode = 0644;
    bool directory = false;
};

// Writes a gzip-compressed tar; returns the error text, empty on success.
std::string writeTarGz(const std::string &outPath, const std::vector<TarEntry> &entries);

} // namespace web::selfupgrade
