/*
 * One blocking HTTP/1.1 GET on a private asio io_context. splitUrl breaks the URL into host, port
 * and path; a chain of async resolve, connect, write and repeated reads appends the reply to raw
 * until the peer closes; parseReply then extracts the status and body. The handlers capture locals
 * by reference and run only inside io.run_for within this call. Any step's error is stored in
 * failure and ends the chain, and run_for's time limit covers the whole exchange.
 */
#include "httpget.h"

#include <asio.hpp>

#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>

namespace web {
namespace {

struct Target {
    std::string host;
    std::string port = "80";
    std::string path = "/";
};

std::optional<Target> splitUrl(std::string_view url)
{
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) == scheme)
        url.remove_prefix(scheme.size());
    Target t;
    const auto slash = url.find('/');
    if (slash != std::string_view::npos) {
        t.path = std::string(url.substr(slash));
        url = url.substr(0, slash);
    }
    std::string_view host = url;
    if (!host.empty() && host.front() == '[') { // [v6]:port
        const auto close = host.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // "[::1]" keeps port 80; "[::1]:" leaves an empty port, which is rejected below.
        if (close + 1 < host.size() && host[close + 1] == ':')
            t.port = std::string(host.substr(close + 2));
        host = host.substr(1, close - 1);
    } else if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        t.port = std::string(host.substr(colon + 1));
        host = host.substr(0, colon);
    }
    if (host.empty() || t.port.empty())
        return std::nullopt;
    // Only digits are allowed; the port's numeric range is not checked.
    for (char c : t.port)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    t.host = std::string(host);
    return t;
}

// "HTTP/1.1 200 OK\r\n...\r\n\r\nbody" read up to the peer's close.
std::optional<HttpGetResult> parseReply(const std::string& raw)
{
    const auto headEnd = raw.find("\r\n\r\n");
    // The reply must start with "HTTP/" and contain a complete head.
    if (raw.compare(0, 5, "HTTP/") != 0 || headEnd == std::string::npos)
        return std::nullopt;
    const auto space = raw.find(' ');
    if (space == std::string::npos || space > headEnd)
        return std::nullopt;
    HttpGetResult r;
    // The status is the number after the first space: "HTTP/1.1 404 Not Found" gives 404.
    r.status = std::atoi(raw.c_str() + space + 1);
    r.body = raw.substr(headEnd + 4);
    std::string head = raw.substr(0, headEnd);
    for (auto& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matching "\r\n" first finds the header only at the start of a line; 17 is the length of that
    // search text, and strtoull skips spaces before the digits.
    if (const auto cl = head.find("\r\ncontent-length:"); cl != std::string::npos) {
        const auto length = std::strtoull(head.c_str() + cl + 17, nullptr, 10);
        // A longer body is cut to Content-Length; without the header the body is everything after
        // the head up to the close.
        if (r.body.size() < length)
            return std::nullopt; // cut short
        r.body.resize(length);
    }
    return r;
}

} // namespace

std::optional<HttpGetResult> httpGet(std::string_view url, std::chrono::milliseconds timeout, std::string& error)
{
    const auto target = splitUrl(url);
    if (!target) {
        error = "unusable URL";
        return std::nullopt;
    }
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    asio::ip::tcp::socket socket(io);
    const std::string request = "GET " + target->path + " HTTP/1.1\r\nHost: " + target->host +
                                "\r\nConnection: close\r\n\r\n";
    std::string raw;
    std::array<char, 4096> buf{};
    asio::error_code failure;

    // Each completed read appends its bytes and issues the next read, until an error or end of
    // stream ends the chain.
    std::function<void()> readMore = [&] {
        socket.async_read_some(asio::buffer(buf), [&](const asio::error_code& ec, std::size_t n) {
            raw.append(buf.data(), n);
            if (ec) {
                // End of stream is the normal finish, since the request asks for Connection:
                // close.
                if (ec != asio::error::eof)
                    failure = ec;
                return;
            }
            readMore();
        });
    };
    resolver.async_resolve(target->host, target->port, [&](const asio::error_code& ec, const auto& results) {
        if (ec) {
            failure = ec;
            return;
        }
        asio::async_connect(socket, results, [&](const asio::error_code& ec2, const auto&) {
            if (ec2) {
                failure = ec2;
                return;
            }
            asio::async_write(socket, asio::buffer(request), [&](const asio::error_code& ec3, std::size_t) {
                if (ec3) {
                    failure = ec3;
                    return;
                }
                readMore();
            });
        });
    });
    // Returns when no work is left (the context stops) or when the timeout passes, whichever comes
    // first.
    io.run_for(timeout);
    // Still running means some step had not finished within the time limit.
    if (!io.stopped()) {
        error = "no complete reply in time";
        return std::nullopt;
    }
    if (failure) {
        error = failure.message();
        return std::nullopt;
    }
    auto reply = parseReply(raw);
    if (!reply)
        error = "malformed reply";
    return reply;
}

} // namespace web
