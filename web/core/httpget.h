#pragma once
// A plain HTTP GET for the few calls the service makes itself (the upgrade hand-over).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct HttpGetResult {
    int status = 0;
    std::string body;
};

// GET url ("http://host[:port]/path") with one overall time limit. nullopt, with error set, when
// the URL is not usable, the peer cannot be reached, or no complete reply came in time.
std::optional<HttpGetResult> httpGet(std::string_view url, std::chrono::milliseconds timeout, std::string& error);

} // namespace web
