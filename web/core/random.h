#pragma once
// Random strings from the system's cryptographic generator.

#include <string>
#include <string_view>

namespace web {

constexpr std::string_view kAlnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kLowerLetters = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kDigits = "0123456789";

// length characters, each drawn uniformly from alphabet. Throws std::runtime_error when the
// generator fails (never falls back to a weak source).
std::string randomString(std::size_t length, std::string_view alphabet = kAlnum);

} // namespace web
