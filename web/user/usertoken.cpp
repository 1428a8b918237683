/*
 * Builds and checks the HS256 JSON Web Tokens used as bearer tokens. claimsFor fills the claims
 * for an issue time. signToken writes header and payload as Base64url JSON and appends the
 * HMAC-SHA256 of those two segments. verifyToken needs exactly three segments and checks algorithm
 * and signature before reading any claim, then tests the time claims against the given clock,
 * which unixNow supplies in whole seconds.
 */
#include "usertoken.h"

#include "usercrypto.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>

namespace web::user {

namespace {

using nlohmann::json;

std::optional<json> decodeSegment(std::string_view seg)
{
    // Accepts a segment only as a JSON object; bad Base64url, bad JSON, arrays and strings all
    // give nullopt.
    const auto raw = crypto::base64UrlDecode(seg);
    if (!raw)
        return std::nullopt;
    auto doc = json::parse(*raw, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    return doc;
}

// A time claim: absent is accepted (optional), present must be a number.
bool readTime(const json &claims, const char *key, std::optional<std::int64_t> &out)
{
    const auto it = claims.find(key);
    if (it == claims.end() || it->is_null())
        return true;
    if (it->is_number_integer()) {
        out = it->get<std::int64_t>();
        return true;
    }
    // Fractional seconds are floored: 1700000000.9 reads as 1700000000 and -0.5 as -1. Non-finite
    // values and magnitudes above 9.0e15 are refused before the cast.
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
            return false;
        out = static_cast<std::int64_t>(std::floor(v));
        return true;
    }
    return false;
}

} // namespace

MyCustomClaims claimsFor(std::string username, std::int64_t now)
{
    // Not-before and issued-at are both now, and expiry is now plus kTokenLifetimeSeconds: now =
    // 1000 gives exp = 1000 + 604800 = 605800.
    return MyCustomClaims{std::move(username), now + kTokenLifetimeSeconds, now, now};
}

std::string signToken(const MyCustomClaims &claims, std::string_view key)
{
    const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
    const json payload = {{"username", claims.Username},
                          {"exp", claims.ExpiresAt},
                          {"nbf", claims.NotBefore},
                          {"iat", claims.IssuedAt}};
    // The payload is dumped with replace, so a name with invalid UTF-8 still signs instead of
    // throwing.
    std::string input = crypto::base64UrlEncode(header.dump()) + '.' +
                        crypto::base64UrlEncode(payload.dump(-1, ' ', false,
                                                             json::error_handler_t::replace));
    const std::string sig = crypto::base64UrlEncode(crypto::hmacSha256(key, input));
    return input + '.' + sig;
}

std::optional<MyCustomClaims> verifyToken(std::string_view token, std::string_view key,
                                          std::int64_t now)
{
    // Exactly two dots are needed: "a.b" and "a.b.c.d" both fail.
    const auto dot1 = token.find('.');
    if (dot1 == std::string_view::npos)
        return std::nullopt;
    const auto dot2 = token.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos || token.find('.', dot2 + 1) != std::string_view::npos)
        return std::nullopt;

    const auto header = decodeSegment(token.substr(0, dot1));
    if (!header)
        return std::nullopt;
    // The algorithm is pinned: the header may not choose it.
    const auto alg = header->find("alg");
    if (alg == header->end() || !alg->is_string() || alg->get<std::string>() != "HS256")
        return std::nullopt;

    const auto sig = crypto::base64UrlDecode(token.substr(dot2 + 1));
    // An empty key is refused outright, so no token verifies before a key is set.
    if (!sig || key.empty())
        return std::nullopt;
    // The signature covers the raw text up to the second dot and is compared before the payload is
    // parsed.
    if (!crypto::constantTimeEqual(*sig, crypto::hmacSha256(key, token.substr(0, dot2))))
        return std::nullopt;

    const auto payload = decodeSegment(token.substr(dot1 + 1, dot2 - dot1 - 1));
    if (!payload)
        return std::nullopt;
    std::optional<std::int64_t> exp, nbf, iat;
    if (!readTime(*payload, "exp", exp) || !readTime(*payload, "nbf", nbf) ||
        !readTime(*payload, "iat", iat))
        return std::nullopt;
    // exp is exclusive: with exp = 605800, now = 605799 passes and now = 605800 fails. nbf and iat
    // refuse tokens dated after now.
    if ((exp && now >= *exp) || (nbf && now < *nbf) || (iat && now < *iat))
        return std::nullopt;

    MyCustomClaims claims;
    const auto user = payload->find("username");
    if (user != payload->end() && !user->is_null()) {
        if (!user->is_string())
            return std::nullopt;
        claims.Username = user->get<std::string>();
    }
    // Absent claims read back as 0, so a token without exp is never refused as expired.
    claims.ExpiresAt = exp.value_or(0);
    claims.NotBefore = nbf.value_or(0);
    claims.IssuedAt = iat.value_or(0);
    return claims;
}

std::int64_t unixNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace web::user
