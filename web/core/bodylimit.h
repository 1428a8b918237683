#pragma once
// Watches the bytes of one connection for request heads whose declared body is over the limit,
// so the server can answer 413 before it reads (and buffers) such a body.

#include <cstddef>
#include <cstdint>
#include <string>

namespace web {

class RequestHeadScanner {
public:
    enum class Verdict { Fine, TooLarge };

    explicit RequestHeadScanner(std::uint64_t maxBody) : maxBody_(maxBody) {}

    // Feeds the next bytes read from the connection.
    Verdict feed(const char* data, std::size_t size);

    // False once the scanner cannot follow the stream any more (chunked body, odd head); the
    // parser's own limit applies from then on.
    bool active() const { return state_ != State::Off; }
    // Request target of the refused request.
    const std::string& target() const { return target_; }
    const std::string& method() const { return method_; }

private:
    enum class State { Head, Body, Off };
    bool parseHead(const std::string& head, std::uint64_t& contentLength);

    std::uint64_t maxBody_;
    State state_ = State::Head;
    std::string head_;
    std::uint64_t bodyLeft_ = 0;
    std::string target_;
    std::string method_;
};

} // namespace web
