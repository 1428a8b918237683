/*
 * Turns http_parser's callbacks into a feed/finish state machine for one reply. Each callback
 * finds its ReplyParser through the parser's data pointer and collects headers and body into
 * members. Interim 1xx replies are discarded when they end, so only the final reply is kept. When
 * the final reply ends, the parser is paused and the state becomes Complete, so later bytes are
 * ignored.
 */
#include "replyparser.h"

namespace web::boardapi {

namespace {

ReplyParser &self(http_parser *p)
{
    return *static_cast<ReplyParser *>(p->data);
}

// Interim replies (100 Continue) are skipped; the real reply follows on the same connection.
bool interim(const http_parser *p)
{
    return p->status_code >= 100 && p->status_code < 200 && p->status_code != 101;
}

} // namespace

ReplyParser::ReplyParser(bool headOnly) : m_headOnly(headOnly)
{
    http_parser_init(&m_parser, HTTP_RESPONSE);
    m_parser.data = this;
    http_parser_settings_init(&m_settings);
    m_settings.on_header_field = &ReplyParser::onHeaderField;
    m_settings.on_header_value = &ReplyParser::onHeaderValue;
    m_settings.on_headers_complete = &ReplyParser::onHeadersComplete;
    m_settings.on_body = &ReplyParser::onBody;
    m_settings.on_message_complete = &ReplyParser::onMessageComplete;
}

int ReplyParser::onHeaderField(http_parser *p, const char *at, std::size_t n)
{
    auto &s = self(p);
    // Names and values may arrive in pieces. A new pair starts only when a name follows a value,
    // or for the first header.
    if (s.m_inValue || s.m_headers.empty()) {
        s.m_headers.emplace_back();
        s.m_inValue = false;
    }
    s.m_headers.back().first.append(at, n);
    return 0;
}

int ReplyParser::onHeaderValue(http_parser *p, const char *at, std::size_t n)
{
    auto &s = self(p);
    s.m_inValue = true;
    s.m_headers.back().second.append(at, n);
    return 0;
}

int ReplyParser::onHeadersComplete(http_parser *p)
{
    auto &s = self(p);
    if (interim(p))
        return 0;
    // Reserves only for a known length under 64 MiB; ULLONG_MAX is http_parser's marker for no
    // Content-Length.
    if (p->content_length > 0 && p->content_length != ULLONG_MAX && p->content_length < (64u << 20))
        s.m_body.reserve(static_cast<std::size_t>(p->content_length));
    return s.m_headOnly ? 1 : 0; // 1: no body follows
}

int ReplyParser::onBody(http_parser *p, const char *at, std::size_t n)
{
    self(p).m_body.append(at, n);
    return 0;
}

int ReplyParser::onMessageComplete(http_parser *p)
{
    auto &s = self(p);
    if (interim(p)) {
        // Clears what the interim reply collected, so the final reply's headers start fresh.
        s.m_headers.clear();
        s.m_body.clear();
        s.m_inValue = false;
        return 0;
    }
    s.m_keepAlive = http_should_keep_alive(p) != 0;
    s.m_state = State::Complete;
    // Pausing sets HPE_PAUSED; feed ignores it because the state is already Complete.
    http_parser_pause(p, 1); // anything after the reply is not ours
    return 0;
}

ReplyParser::State ReplyParser::feed(const char *data, std::size_t size)
{
    if (m_state != State::Incomplete)
        return m_state;
    http_parser_execute(&m_parser, &m_settings, data, size);
    // Checking the state first keeps the pause after a complete reply from counting as a failure.
    if (m_state == State::Incomplete && HTTP_PARSER_ERRNO(&m_parser) != HPE_OK)
        m_state = State::Failed;
    return m_state;
}

ReplyParser::State ReplyParser::finish()
{
    if (m_state != State::Incomplete)
        return m_state;
    // A zero-length execute tells http_parser the stream ended, completing a body delimited by the
    // close.
    http_parser_execute(&m_parser, &m_settings, nullptr, 0);
    // The peer closed the connection, so it cannot be reused whatever the headers said.
    if (m_state == State::Complete)
        m_keepAlive = false;
    else
        m_state = State::Failed;
    return m_state;
}

std::string ReplyParser::error() const
{
    const auto err = HTTP_PARSER_ERRNO(&m_parser);
    // HPE_PAUSED is the normal stop after a reply, not an error, so it yields no description.
    if (err != HPE_OK && err != HPE_PAUSED)
        return http_errno_description(err);
    return m_state == State::Failed ? "connection closed before the reply was complete" : "";
}

} // namespace web::boardapi
