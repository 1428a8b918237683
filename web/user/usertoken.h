#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web::user {

// Claims of the bearer token: "username", "exp", "nbf", "iat" (whole seconds since 1970).
struct MyCustomClaims {
    std::string Username;
    std::int64_t ExpiresAt = 0;
    std::int64_t NotBefore = 0;
    std::int64_t IssuedAt = 0;
};

inline constexpr std::int64_t kTokenLifetimeSeconds = 168 * 3600;

// Claims for a token issued at `now`.
MyCustomClaims claimsFor(std::string username, std::int64_t now);

// HS256 JSON Web Token with header {"alg":"HS256","typ":"JWT"}.
std::string signToken(const MyCustomClaims &claims, std::string_view key);

// Verifies signature (HS256 only: "none" and every other algorithm are refused), "exp" (now must
// be before it), "nbf" and "iat" (not in the future). nullopt when anything does not hold.
std::optional<MyCustomClaims> verifyToken(std::string_view token, std::string_view key,
                                          std::int64_t now);

std::int64_t unixNow();

} // namespace web::user
