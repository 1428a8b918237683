/*
 * Binds the wanted string fields from a request body, picking the parser from the Content-Type
 * media type. The result starts with every wanted name mapped to "", so callers can index any of
 * them. The first problem sets error and returns at once, keeping the fields bound up to that
 * point. A JSON body or a url-encoded form gives the same map.
 */
#include "userbinding.h"

#include <nlohmann/json.hpp>
#include <restinio/uri_helpers.hpp>

#include <algorithm>
#include <cctype>

namespace web::user {

namespace {

// Keeps only the part before ';', removes all whitespace and lowercases it. For example,
// "Application/JSON ; charset=utf-8" becomes "application/json".
std::string mediaType(std::string_view contentType)
{
    const auto semi = contentType.find(';');
    std::string t(contentType.substr(0, semi));
    t.erase(std::remove_if(t.begin(), t.end(), [](unsigned char c) { return std::isspace(c); }),
            t.end());
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    return t;
}

} // namespace

BindResult bindFields(std::string_view contentType, std::string_view body,
                      const std::vector<std::string> &names)
{
    BindResult r;
    // operator[] inserts "" for each wanted name.
    for (const auto &n : names)
        r.fields[n];
    if (body.empty())
        return r;

    const std::string type = mediaType(contentType);
    if (type == "application/json") {
        // With exceptions turned off, a syntax error comes back as a discarded value instead of
        // throwing.
        const auto doc = nlohmann::json::parse(body, nullptr, false);
        if (doc.is_discarded()) {
            r.error = "Syntax error: request body is not valid JSON";
            return r;
        }
        if (!doc.is_object()) {
            r.error = "Unmarshal type error: expected=object, got=" + std::string(doc.type_name());
            return r;
        }
        // Names that are absent or null keep "", and keys nobody asked for are ignored. {"name":5}
        // gives "expected=string, got=number, field=name".
        for (const auto &n : names) {
            const auto it = doc.find(n);
            if (it == doc.end() || it->is_null())
                continue;
            if (!it->is_string()) {
                r.error = "Unmarshal type error: expected=string, got=" +
                          std::string(it->type_name()) + ", field=" + n;
                return r;
            }
            r.fields[n] = it->get<std::string>();
        }
        return r;
    }
    if (type == "application/x-www-form-urlencoded") {
        // Decodes the body as url-encoded form data and reports a malformed body through the
        // parser's error description.
        const auto parsed = restinio::try_parse_query<
            restinio::parse_query_traits::x_www_form_urlencoded>(
            restinio::string_view_t(body.data(), body.size()));
        if (!parsed) {
            r.error = parsed.error().description();
            return r;
        }
        for (const auto &n : names) {
            if (const auto v = parsed->get_param(n))
                r.fields[n] = std::string(v->data(), v->size());
        }
        return r;
    }
    // This is reached for any other type, including a missing Content-Type on a non-empty body.
    r.error = "Unsupported Media Type";
    return r;
}

} // namespace web::user
