#pragma once
// Request bodies of the user routes: a JSON object or an url-encoded form with the same names.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace web::user {

struct BindResult {
    std::map<std::string, std::string> fields; // only the wanted names; absent ones are ""
    std::string error;                         // set: the body is unreadable
};

// `contentType` is the header value (parameters such as charset are ignored). An empty body binds
// to empty fields. A JSON field that is present must be a string (or null).
BindResult bindFields(std::string_view contentType, std::string_view body,
                      const std::vector<std::string> &names);

} // namespace web::user
