/*
 * Maps a request path onto the sorted table from embeddedFiles by binary search, resolving folders
 * to their index.html.
 */
#include "embedded.h"

#include <algorithm>
#include <string>

namespace web {
namespace {

const EmbeddedFile* findExact(const std::string& key)
{
    std::size_t count = 0;
    const EmbeddedFile* files = embeddedFiles(&count);
    const EmbeddedFile* end = files + count;
    // lower_bound relies on the table being sorted by path, as embeddedFiles promises; the hit
    // must then match exactly.
    const EmbeddedFile* it = std::lower_bound(files, end, key, [](const EmbeddedFile& f, const std::string& k) {
        return f.path < std::string_view(k);
    });
    return it != end && it->path == key ? it : nullptr;
}

} // namespace

const EmbeddedFile* findEmbeddedFile(std::string_view path)
{
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::string key(path);
    if (key.empty() || key.back() == '/')
        key += "index.html";

    if (const EmbeddedFile* f = findExact(key))
        return f;
    // A folder named without its trailing '/'.
    return findExact(key + "/index.html");
}

} // namespace web
