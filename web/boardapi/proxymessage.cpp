/*
 * Provides stateless helpers for the proxy. They parse the panel's target address, rewrite
 * "/board/..." paths, and classify header names case-insensitively. They also build the request
 * line and headers that the forwarder writes ahead of the body.
 */
#include "boardforwarder.h"

#include <algorithm>

namespace web::boardapi {

namespace {

// Only ASCII letters are folded; no locale is consulted.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

} // namespace

std::optional<Endpoint> parseTargetUrl(std::string_view url)
{
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) == scheme)
        url.remove_prefix(scheme.size());
    if (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string_view host = url.substr(0, colon);
    std::string_view port = url.substr(colon + 1);
    // At most five digits keeps p within int; "99999" parses and is then refused by the range
    // check.
    if (port.empty() || port.size() > 5 || host.find('/') != std::string_view::npos)
        return std::nullopt;
    int p = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535)
        return std::nullopt;
    return Endpoint{std::string(host), p};
}

std::optional<std::string> rewriteBoardTarget(std::string_view requestTarget)
{
    constexpr std::string_view prefix = "/board/";
    if (requestTarget.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    // "/board/x/y?q" becomes "/x/y?q", and "/board/" alone becomes "/".
    requestTarget.remove_prefix(prefix.size() - 1); // keep the slash
    return std::string(requestTarget);
}

bool isHopByHopHeader(std::string_view name)
{
    static constexpr std::string_view hop[] = {"Connection", "Keep-Alive", "Proxy-Authenticate",
                                               "Proxy-Authorization", "Proxy-Connection", "TE",
                                               "Trailer", "Transfer-Encoding", "Upgrade"};
    return std::any_of(std::begin(hop), std::end(hop), [&](std::string_view h) { return iequals(h, name); });
}

bool isPassedBackHeader(std::string_view name)
{
    return !isHopByHopHeader(name) && !iequals(name, "Content-Length");
}

std::string buildRequestHead(const ProxyRequest &request, const Endpoint &endpoint)
{
    std::string head;
    head.reserve(256 + request.target.size());
    head.append(request.method).append(" ").append(request.target).append(" HTTP/1.1\r\n");
    // Host always names the panel endpoint; the caller's Host header is dropped in the loop below.
    head.append("Host: ").append(endpoint.host).append(":").append(std::to_string(endpoint.port)).append("\r\n");
    std::string forwardedFor = request.peer;
    bool hasRealIp = false;
    for (const auto &[name, value] : request.headers) {
        if (isHopByHopHeader(name) || iequals(name, "Host") || iequals(name, "Content-Length")
            || iequals(name, "Expect")) // the whole body goes at once; no interim reply to wait for
            continue;
        if (!request.peer.empty() && iequals(name, "X-Forwarded-For")) {
            forwardedFor = value + ", " + request.peer;
            continue;
        }
        hasRealIp = hasRealIp || iequals(name, "X-Real-IP");
        head.append(name).append(": ").append(value).append("\r\n");
    }
    if (!request.peer.empty()) {
        head.append("X-Forwarded-For: ").append(forwardedFor).append("\r\n");
        if (!hasRealIp)
            head.append("X-Real-IP: ").append(request.peer).append("\r\n");
    }
    // POST, PUT and PATCH always carry a length, so an empty POST sends "Content-Length: 0". Other
    // methods send one only when they have a body.
    if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
        head.append("Content-Length: ").append(std::to_string(request.body.size())).append("\r\n");
    head.append("\r\n");
    return head;
}

} // namespace web::boardapi
