#pragma once
// Incremental parser of one HTTP/1.x reply read from a kept-open connection.

#include <http_parser.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web::boardapi {

class ReplyParser
{
public:
    enum class State { Incomplete, Complete, Failed };

    // headOnly: the reply answers a HEAD request and carries no body whatever its headers say.
    explicit ReplyParser(bool headOnly = false);
    ReplyParser(const ReplyParser &) = delete;
    ReplyParser &operator=(const ReplyParser &) = delete;

    // Feeds bytes as they arrive. Bytes after the end of the reply are ignored.
    State feed(const char *data, std::size_t size);
    // The peer closed the connection: completes a reply whose body runs until the close.
    State finish();

    State state() const { return m_state; }
    std::string error() const;
    int status() const { return static_cast<int>(m_parser.status_code); }
    // False when the reply or its HTTP version asks to close the connection afterwards.
    bool keepAlive() const { return m_keepAlive; }

    std::vector<std::pair<std::string, std::string>> &headers() { return m_headers; }
    std::string &body() { return m_body; }

private:
    static int onHeaderField(http_parser *p, const char *at, std::size_t n);
    static int onHeaderValue(http_parser *p, const char *at, std::size_t n);
    static int onHeadersComplete(http_parser *p);
    static int onBody(http_parser *p, const char *at, std::size_t n);
    static int onMessageComplete(http_parser *p);

    http_parser m_parser{};
    http_parser_settings m_settings{};
    bool m_headOnly;
    bool m_inValue = false;
    bool m_keepAlive = false;
    State m_state = State::Incomplete;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_body;
};

} // namespace web::boardapi
