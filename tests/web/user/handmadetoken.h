#pragma once
// Tokens put together by hand, to feed the token checks what a forger or a
// broken client would send.

#include "usercrypto.h"

#include <nlohmann/json.hpp>

#include <string>

namespace testutil {

// One base64url segment of a token.
inline std::string seg(const nlohmann::json &j)
{
    return web::user::crypto::base64UrlEncode(j.dump());
}

// A token with any header and payload, signed with HMAC-SHA-256 over "header.payload".
inline std::string handMade(const nlohmann::json &header, const nlohmann::json &payload, const std::string &key)
{
    const std::string input = seg(header) + "." + seg(payload);
    return input + "." + web::user::crypto::base64UrlEncode(web::user::crypto::hmacSha256(key, input));
}

} // namespace testutil
