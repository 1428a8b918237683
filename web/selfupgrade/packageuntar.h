#pragma once

#include <string>

namespace web::selfupgrade {

// Unpacks a tar.gz into folder (created if missing). Only regular files and folders are written,
// and only inside folder: an absolute name or a ".." element ends the unpacking with an error.
// Returns the error text, empty on success.
std::string UnTar(const std::string &package, const std::string &folder);

// True for an archive entry name that stays inside the folder it is unpacked into.
bool isSafeEntryName(const std::string &name);

} // namespace web::selfupgrade
