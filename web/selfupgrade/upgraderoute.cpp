/*
 * Serves POST /selfupgrade, where each request carries one chunk of a package either as JSON
 * fields or as a multipart form. The request is bound into a BoundChunk, stored through the chunk
 * store, and once the last chunk has joined the package, handed to SelfUpgrade. setField maps form
 * values onto UploadFile for both body kinds. The file bytes stay a view into the request body
 * until UploadChunk writes them. The joined package is unlinked after SelfUpgrade returns,
 * whatever its outcome, and registerSelfUpgradeRoute also sends chunk store errors to the log.
 */
#include "upgraderoute.h"

#include "chunkstore.h"
#include "httpauth.h"
#include "log.h"
#include "response.h"
#include "selfupgrade.h"
#include "server.h"

#include <nlohmann/json.hpp>
#include <restinio/helpers/file_upload.hpp>
#include <restinio/helpers/multipart_body.hpp>

#include <charconv>
#include <optional>
#include <unistd.h>

namespace web::selfupgrade {

namespace {

struct BoundChunk
{
    upload::UploadFile form;
    // Valid only while the request is alive, which is why the chunk is stored within the same
    // handler call.
    std::optional<std::string_view> file; // the part "file"; points into the request body
};

bool parseInt(std::string_view text, long long &out)
{
    // The whole text must be consumed and fit in long long, so "12a", " 12", "+12" and an
    // overflowing value all fail.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Sets one form value; returns the error text for a value of the wrong type.
std::string setField(upload::UploadFile &f, std::string_view name, std::string_view value)
{
    long long n = 0;
    if (name == "dir")
        f.dir = value;
    else if (name == "id")
        f.id = value;
    else if (name == "filename")
        f.filename = value;
    else if (name == "chunk_id" || name == "chunk_count" || name == "file_size") {
        // An empty value passes and stores 0, e.g. chunk_count "" gives chunkCount 0, which the
        // store later refuses; names not listed here are ignored.
        if (!value.empty() && !parseInt(value, n))
            return "invalid value for " + std::string(name) + ": " + std::string(value);
        if (name == "chunk_id")
            f.chunkId = n;
        else if (name == "chunk_count")
            f.chunkCount = n;
        else
            f.fileSize = n;
    }
    return {};
}

std::string bindJson(const std::string &body, BoundChunk &out)
{
    // Parsing with exceptions off yields a discarded value on bad JSON instead of throwing.
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return "invalid JSON body";
    // Strings are taken as they are, integers become decimal text to go through setField like form
    // values, and null passes as empty text; floats, booleans, arrays and objects are refused,
    // e.g. {"chunk_id": 2} sets chunkId 2.
    for (const auto &[key, value] : j.items()) {
        std::string text;
        if (value.is_string())
            text = value.get<std::string>();
        else if (value.is_number_integer())
            text = std::to_string(value.get<long long>());
        else if (!value.is_null())
            return "invalid value for " + key;
        if (std::string err = setField(out.form, key, text); !err.empty())
            return err;
    }
    return {};
}

std::string bindMultipart(const web::RequestHandle &req, BoundChunk &out)
{
    namespace mp = restinio::multipart_body;
    namespace hfp = restinio::http_field_parsers;
    std::string fieldError;
    const auto result = mp::enumerate_parts(
        *req,
        [&](mp::parsed_part_t part) {
            // Parts without a Content-Disposition, not of type form-data or without a name are
            // skipped rather than refused.
            const auto disposition = part.fields.opt_value_of(restinio::http_field::content_disposition);
            if (!disposition)
                return mp::handling_result_t::continue_enumeration;
            const auto parsed = hfp::content_disposition_value_t::try_parse(*disposition);
            if (!parsed || parsed->value != "form-data")
                return mp::handling_result_t::continue_enumeration;
            const auto name = hfp::find_first(parsed->parameters, "name");
            if (!name)
                return mp::handling_result_t::continue_enumeration;
            // Either filename form marks a file part; only the one named "file" is kept, and a
            // later one replaces an earlier one.
            const bool isFile = hfp::find_first(parsed->parameters, "filename").has_value()
                             || hfp::find_first(parsed->parameters, "filename*").has_value();
            if (*name == "file" && isFile) {
                out.file = part.body;
            } else if (!isFile) {
                // The first bad field stops the enumeration, and its text takes precedence over
                // the enumeration result below.
                fieldError = setField(out.form, *name, part.body);
                if (!fieldError.empty())
                    return mp::handling_result_t::terminate_enumeration;
            }
            return mp::handling_result_t::continue_enumeration;
        },
        "multipart", "form-data");
    if (!fieldError.empty())
        return fieldError;
    // A failed enumeration covers a body that is not multipart/form-data as well as a malformed
    // one.
    if (!result)
        return "malformed multipart form";
    return {};
}

restinio::request_handling_status_t handleUpload(const web::RequestHandle &req)
{
    BoundChunk bound;
    const auto contentType = req->header().opt_value_of(restinio::http_field::content_type);
    std::string err;
    // A substring match, so "application/json; charset=utf-8" also selects the JSON binding.
    if (contentType && contentType->find("application/json") != std::string_view::npos)
        err = bindJson(req->body(), bound);
    else
        err = bindMultipart(req, bound);
    if (err.empty() && !bound.file)
        err = "http: no such file";
    if (!err.empty()) {
        web::logError(err, {{"call", "Bind"}});
        return web::sendResponse(req, web::Response::fail(400, err));
    }

    // The folder is never the client's choice here.
    bound.form.dir.clear();
    upload::ChunkResult r = upload::UploadChunk(bound.form, *bound.file);
    if (r.failed())
        return web::sendResponse(req, web::Response::fail(500, r.error));
    // Every chunk before the last gets a success reply without any upgrade work.
    if (!r.complete()) {
        web::Response ok;
        ok.Message = "Upload success, Waiting for upgrade";
        return web::sendResponse(req, ok);
    }

    const std::string error = SelfUpgrade(r.joinedPath, currentUpgradeContext());
    ::unlink(r.joinedPath.c_str());
    if (!error.empty())
        return web::sendResponse(req, web::Response::fail(500, error));
    web::Response ok;
    ok.Message = "Upgrading";
    return web::sendResponse(req, ok);
}

} // namespace

void registerSelfUpgradeRoute()
{
    // func is added to the log fields only when it is non-empty.
    upload::defaultStore().setErrorSink([](std::string_view msg, std::string_view call, std::string_view func) {
        web::LogFields fields{{"call", std::string(call)}};
        if (!func.empty())
            fields["func"] = std::string(func);
        web::logError(msg, fields);
    });
    web::addRouteRegistrar([](web::Router &router) {
        // The token check runs in withToken before handleUpload; the handler ignores the route
        // parameters and the auth context.
        router.http_post("/selfupgrade",
                         web::user::withToken([](const web::RequestHandle &req, web::RouteParams,
                                                 const web::user::AuthContext &) { return handleUpload(req); }));
    });
}

} // namespace web::selfupgrade
