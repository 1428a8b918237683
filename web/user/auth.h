#pragma once
// Authentication and access checks shared by every protected route of the web service.

#include "usertoken.h"

#include <optional>
#include <string>
#include <string_view>

namespace web {
struct WebSettings;
}

namespace web::user {

// 401 reply texts of the token check.
inline constexpr std::string_view kMissingJwt = "missing or malformed jwt";
inline constexpr std::string_view kInvalidJwt = "invalid or expired jwt";
// Refusal of the permission check when no token was checked before it.
inline constexpr std::string_view kUnknownClaims = "unknown claims type, cannot proceed";

// Start-up, after the logger and web::setConfig/setSettings: the access-control store
// (<workDir>/ce/policy.csv, created empty) and the token key (random per start; the settings'
// devTokenKey in development mode). A failure ends the process through a fatal log entry.
void initAccessControl(const web::WebSettings &settings, bool dev);
// Opens or creates <workDir>/user.txt with the settings' storeKey and adds "root"/"admin" with
// the settings' initial passwords where missing. An unreadable store ends the process (status 1)
// and the file is left as it is.
void initUserStore(const web::WebSettings &settings);
// Both of the above, in that order.
void initUsers(const web::WebSettings &settings, bool dev);

// The token check. `authorizationHeaderValue` is the whole header value: the token itself, with
// no scheme word ("Bearer x" is refused). nullopt: reply 401 with kInvalidJwt (kMissingJwt when
// the header is absent or empty).
std::optional<MyCustomClaims> checkToken(std::string_view authorizationHeaderValue);
// Reply text for a failed check: kMissingJwt for an absent/empty header, else kInvalidJwt.
std::string_view tokenFailureMessage(std::optional<std::string_view> authorizationHeaderValue);

// Permission of an authenticated request (path without query, method in capitals). With access
// control off (the normal state) every authenticated request passes.
bool enforce(const MyCustomClaims &claims, std::string_view path, std::string_view method);

// True for "root" and for users holding the role "root" directly.
bool IsRoot(std::string_view username);

// Access-control switch. Nothing in the service turns it on; tests do.
bool accessControlEnabled();
void setAccessControlEnabled(bool on);

} // namespace web::user
