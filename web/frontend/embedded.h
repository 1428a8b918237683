#pragma once
// Files of the browser app, built by Vite and compiled into the web service.

#include <cstddef>
#include <string_view>

namespace web {

struct EmbeddedFile {
    std::string_view path;        // relative to the app's root, no leading '/': "index.html", "assets/x.js"
    std::string_view contentType; // e.g. "text/html; charset=utf-8"
    std::string_view data;        // raw bytes, not compressed
};

// Looks up a request path ("/", "/index.html", "/assets/x.js", "assets/x.js").
// A leading '/' is ignored; "" and a path ending in '/' mean that folder's index.html.
// Query strings and fragments must already be cut off. Returns nullptr when no such file.
const EmbeddedFile* findEmbeddedFile(std::string_view path);

// Every embedded file, sorted by path (for listings and tests). Empty when the app was not built.
const EmbeddedFile* embeddedFiles(std::size_t* count);

} // namespace web
