#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web::selfupgrade {

// One manifest line: a file of the unpacked package and its expected digest.
struct SignST
{
    std::string Filename; // "filename", relative to the extraction folder
    std::string Md5;      // "md5", 32 lower-case hex digits
};

inline constexpr const char *kManifestName = "md5.sig";

// The text stored as md5.sig: Base64(AES-128-CBC(JSON array)).
std::optional<std::string> encodeManifest(const std::vector<SignST> &entries, std::string_view key);

// The entries of an md5.sig text; nullopt with error set when it does not decode.
std::optional<std::vector<SignST>> decodeManifest(std::string_view text, std::string_view key,
                                                  std::string *error);

} // namespace web::selfupgrade
