#pragma once
// The JSON reply envelope and the helpers every handler uses to answer.
//
// Every reply must go through beginReply/finishReply (or the send* helpers built on them):
// they add the service-wide headers (security headers, cross-origin policy) and write the
// request log entry. They may be called from any thread, also after the handler returned
// (answer later): return restinio::request_accepted() from the handler in that case.

#include <nlohmann/json.hpp>
#include <restinio/request_handler.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace web {

struct Response {
    int Code = 0;          // HTTP status; 0: 200, or 500 when Error is set
    bool Pretty = false;   // indent with one tab per level
    nlohmann::json Data;   // "data"; null: left out
    nlohmann::json Message; // "message"; null or "": the reason phrase of Code
    std::optional<std::string> Error; // set: Message becomes this text

    static Response ok(nlohmann::json data = nullptr);
    static Response fail(int code, std::string errorText);
};

struct RenderedReply {
    int status = 0;
    std::string body;
};

// Applies the envelope rules and renders the JSON body.
RenderedReply renderResponse(Response r);

// Standard reason phrase ("OK", "Not Found", ...); "" for an unknown code.
std::string_view reasonPhrase(int code);

using ReplyBuilder = restinio::response_builder_t<restinio::restinio_controlled_output_t>;

// A reply with the service-wide headers already set; add the body, then finishReply.
ReplyBuilder beginReply(const restinio::request_handle_t& req, int status);
// Sends it and writes the request log entry.
restinio::request_handling_status_t finishReply(const restinio::request_handle_t& req, ReplyBuilder reply);

restinio::request_handling_status_t sendResponse(const restinio::request_handle_t& req, const Response& r);
// Framework-style reply: {"message": message}.
restinio::request_handling_status_t sendMessage(const restinio::request_handle_t& req, int status,
                                                std::string_view message);
restinio::request_handling_status_t sendText(const restinio::request_handle_t& req, int status,
                                             std::string_view text,
                                             std::string_view contentType = "text/plain; charset=UTF-8");

} // namespace web
