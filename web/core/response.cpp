/*
 * Builds every HTTP reply the service sends. renderResponse turns a Response into a status and a
 * JSON body, and the send* helpers wrap beginReply and finishReply. Those two add the shared
 * headers, mark the request as answered through noteReplied and write one log line per reply.
 */
#include "response.h"

#include "config.h"
#include "log.h"
#include "reply_state.h"

namespace web {

Response Response::ok(nlohmann::json data)
{
    Response r;
    r.Code = 200;
    r.Data = std::move(data);
    return r;
}

Response Response::fail(int code, std::string errorText)
{
    Response r;
    r.Code = code;
    r.Error = std::move(errorText);
    return r;
}

// Covers only the listed codes; any other code, such as 418, gives "", which becomes an empty
// status-line reason and, through renderResponse, an empty message.
std::string_view reasonPhrase(int code)
{
    switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 414: return "Request URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Requested Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

// A fail(404, "no user") renders {"message":"no user"} with status 404, and a default Response
// renders {"message":"OK"} with 200. Error set with Code 0 gives 500 and the error text.
RenderedReply renderResponse(Response r)
{
    // Error overrides any Message already set.
    if (r.Error) {
        r.Message = *r.Error;
        if (r.Code == 0)
            r.Code = 500;
    }
    if (r.Code == 0)
        r.Code = 200;
    // Only null or an empty string is replaced; a non-string Message such as an object is kept as
    // given.
    if (r.Message.is_null() || (r.Message.is_string() && r.Message.get_ref<const std::string&>().empty()))
        r.Message = std::string(reasonPhrase(r.Code));

    // ordered_json keeps "data" before "message". Keys inside Data come from nlohmann::json, which
    // stores object keys sorted.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    if (!r.Data.is_null())
        body["data"] = r.Data;
    body["message"] = r.Message;
    RenderedReply out;
    out.status = r.Code;
    // The replace handler substitutes invalid UTF-8 in strings instead of throwing, so a bad byte
    // in the data cannot turn the reply into an exception. Both forms end with exactly one
    // newline.
    out.body = r.Pretty ? body.dump(1, '\t', false, nlohmann::json::error_handler_t::replace)
                        : body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    out.body += '\n';
    return out;
}

ReplyBuilder beginReply(const restinio::request_handle_t& req, int status)
{
    // The reason phrase comes from reasonPhrase, so an unlisted status gets an empty one.
    auto reply = req->create_response<restinio::restinio_controlled_output_t>(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(status)}, std::string(reasonPhrase(status))});
    reply.append_header("X-Xss-Protection", "1; mode=block");
    reply.append_header("X-Content-Type-Options", "nosniff");
    reply.append_header("X-Frame-Options", "SAMEORIGIN");
    // Cross-origin headers are added only when corsAllowed holds: in development mode or for the
    // /version path.
    if (corsAllowed(req)) {
        reply.append_header("Access-Control-Allow-Origin", "*");
        reply.append_header("Vary", "Origin");
    }
    return reply;
}

restinio::request_handling_status_t finishReply(const restinio::request_handle_t& req, ReplyBuilder reply)
{
    // The status is read before done() sends the reply, for the log entry.
    const int status = static_cast<int>(reply.header().status_code().raw_code());
    // Marked before sending, so panic recovery treats the request as answered from here on.
    noteReplied(req);
    reply.done();
    // The query is left out: some routes carry a token there, and tokens never reach the log.
    logInfo(std::string(req->header().path()), {{"Method", req->header().method().c_str()}, {"Status", status}});
    return restinio::request_accepted();
}

restinio::request_handling_status_t sendResponse(const restinio::request_handle_t& req, const Response& r)
{
    RenderedReply out = renderResponse(r);
    auto reply = beginReply(req, out.status);
    reply.append_header(restinio::http_field::content_type, "application/json; charset=UTF-8");
    reply.set_body(std::move(out.body));
    return finishReply(req, std::move(reply));
}

// Uses the same compact rendering as renderResponse, with bad UTF-8 replaced, but with no "data"
// key.
restinio::request_handling_status_t sendMessage(const restinio::request_handle_t& req, int status,
                                                std::string_view message)
{
    nlohmann::json body = {{"message", std::string(message)}};
    auto reply = beginReply(req, status);
    reply.append_header(restinio::http_field::content_type, "application/json; charset=UTF-8");
    reply.set_body(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    return finishReply(req, std::move(reply));
}

restinio::request_handling_status_t sendText(const restinio::request_handle_t& req, int status,
                                             std::string_view text, std::string_view contentType)
{
    auto reply = beginReply(req, status);
    reply.append_header(restinio::http_field::content_type, std::string(contentType));
    // The body is sent exactly as given, with no trailing newline added.
    reply.set_body(std::string(text));
    return finishReply(req, std::move(reply));
}

} // namespace web
