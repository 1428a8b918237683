#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte-level helpers for the user store and the bearer tokens, on top of OpenSSL.
namespace web::user::crypto {

// Lower-case hex SHA-256 of the bytes; this is the stored password hash.
std::string sha256Hex(std::string_view data);

// Raw HMAC-SHA-256 (32 bytes).
std::string hmacSha256(std::string_view key, std::string_view data);

// AES-128-CBC with PKCS#7 padding. The 16-byte key doubles as the IV: the store file format
// was fixed that way and must stay readable both ways.
std::optional<std::string> aes128CbcEncrypt(std::string_view key16, std::string_view plain);
std::optional<std::string> aes128CbcDecrypt(std::string_view key16, std::string_view cipher);

// Standard Base64 with padding. Decoding skips CR/LF (hand-edited files) and rejects anything else
// outside the alphabet, bad padding or a truncated group.
std::string base64Encode(std::string_view data);
std::optional<std::string> base64Decode(std::string_view text);

// URL-safe Base64 without padding (token segments). Decoding rejects padding and foreign characters.
std::string base64UrlEncode(std::string_view data);
std::optional<std::string> base64UrlDecode(std::string_view text);

// n characters drawn uniformly from the given alphabet with a cryptographic generator.
std::string randomFrom(std::string_view alphabet, std::size_t n);
inline constexpr std::string_view kAlnum =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Compares without an early exit, so a signature check leaks no timing.
bool constantTimeEqual(std::string_view a, std::string_view b);

} // namespace web::user::crypto
