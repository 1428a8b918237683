#pragma once

#include <optional>
#include <string>
#include <string_view>

// Crypto used by upgrade packages: the manifest is Base64 of AES-128-CBC ciphertext whose key
// doubles as IV, and every listed file is checked by MD5.
namespace web::selfupgrade {

std::string base64Encode(std::string_view data);
std::optional<std::string> base64Decode(std::string_view text);

// key must be 16 bytes; it is used as key and IV. PKCS#7 padding.
std::optional<std::string> aes128CbcEncrypt(std::string_view key, std::string_view plain);
std::optional<std::string> aes128CbcDecrypt(std::string_view key, std::string_view cipher);

std::string md5Hex(std::string_view data);

// MD5 of a file as 32 lower-case hex digits; nullopt with error set when it cannot be read.
std::optional<std::string> md5HexOfFile(const std::string &path, std::string *error = nullptr);

} // namespace web::selfupgrade
