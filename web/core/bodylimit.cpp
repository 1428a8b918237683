/*
 * Follows the HTTP/1.1 requests on one connection's byte stream and reports TooLarge when a head
 * declares a Content-Length over maxBody_. feed() collects bytes in head_ up to the blank line,
 * passes the head to parseHead, then counts the body down in bodyLeft_ before it expects the next
 * head. A head it cannot follow (Transfer-Encoding, a duplicate or malformed Content-Length, or
 * over 64 KiB with no end) switches to Off, and feed then ignores every further byte.
 */
#include "bodylimit.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace web {
namespace {

// An unfinished head that grows past this size switches the scanner to Off instead of being
// buffered further.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

bool RequestHeadScanner::parseHead(const std::string& head, std::uint64_t& contentLength)
{
    std::istringstream in(head);
    std::string line;
    std::getline(in, line);
    std::istringstream requestLine(line);
    // method_ and target_ are overwritten for every head, so after TooLarge they name the refused
    // request.
    requestLine >> method_ >> target_;
    contentLength = 0;
    bool haveLength = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = lower(trim(line.substr(0, colon)));
        const std::string value = trim(line.substr(colon + 1));
        if (name == "transfer-encoding")
            return false;
        if (name == "content-length") {
            // At most 19 digits keeps stoull within 64 bits, since any 19-digit number is below
            // 2^64.
            if (haveLength || value.empty() || value.size() > 19 ||
                value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            contentLength = std::stoull(value);
            haveLength = true;
        }
    }
    return true;
}

RequestHeadScanner::Verdict RequestHeadScanner::feed(const char* data, std::size_t size)
{
    while (size > 0 && state_ != State::Off) {
        if (state_ == State::Body) {
            // take never exceeds size, so the cast back to size_t cannot lose bits.
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, bodyLeft_));
            data += take;
            size -= take;
            bodyLeft_ -= take;
            if (bodyLeft_ == 0)
                state_ = State::Head;
            continue;
        }
        // Blank lines between requests are allowed.
        if (head_.empty()) {
            while (size > 0 && (*data == '\r' || *data == '\n')) {
                ++data;
                --size;
            }
            if (size == 0)
                break;
        }
        const std::size_t before = head_.size();
        head_.append(data, size);
        // The search starts 3 bytes before the new data, so a terminator split across reads
        // ("\r\n\r" then "\n") is still found.
        const auto end = head_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
        if (end == std::string::npos) {
            if (head_.size() > kMaxHeadBytes)
                state_ = State::Off;
            return Verdict::Fine;
        }
        // Only the bytes of this read that belong to the head: with before=10 and end=12, used =
        // 12+4-10 = 6. The rest is body or the next request and goes through the loop again.
        const std::size_t used = end + 4 - before;
        data += used;
        size -= used;
        std::uint64_t length = 0;
        // end+2 keeps the CRLF of the last header line so getline sees it complete.
        const bool known = parseHead(head_.substr(0, end + 2), length);
        head_.clear();
        if (!known) {
            state_ = State::Off;
            return Verdict::Fine;
        }
        if (length > maxBody_) {
            state_ = State::Off;
            return Verdict::TooLarge;
        }
        bodyLeft_ = length;
        // A zero-length body goes straight back to waiting for the next head.
        state_ = length > 0 ? State::Body : State::Head;
    }
    return Verdict::Fine;
}

} // namespace web
