/*
 * Opens libarchive at run time and fills an ArchiveApi with one function pointer per name in
 * VOREL_ARCHIVE_FUNCTIONS. archiveApi keeps a single such table per process behind a mutex and
 * loads it on first use.
 */
#include "archivelib.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace web::selfupgrade {

namespace {

std::string dlError()
{
    const char *e = ::dlerror();
    // dlerror returns null when nothing was recorded, for example when dlsym found a symbol whose
    // value is null.
    return e ? e : "unknown error";
}

} // namespace

std::unique_ptr<const ArchiveApi> loadArchiveApi(const char *library, std::string *error)
{
    // RTLD_LOCAL: nothing else in the process resolves against it by accident.
    void *handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error)
            *error = std::string("load ") + library + ": " + dlError();
        return nullptr;
    }
    auto api = std::make_unique<ArchiveApi>();
    std::string missing;
// Expanded once per listed function. After the first missing symbol the remaining lookups are
// skipped, so the message names only that one. dlerror() is cleared before each dlsym so the text
// read afterwards belongs to this lookup.
#define VOREL_ARCHIVE_RESOLVE(name)                                                               \
    if (missing.empty()) {                                                                        \
        ::dlerror();                                                                              \
        void *sym = ::dlsym(handle, #name);                                                       \
        if (sym)                                                                                  \
            api->name = reinterpret_cast<decltype(api->name)>(sym);                               \
        else                                                                                      \
            missing = std::string(#name) + ": " + dlError();                                      \
    }
    VOREL_ARCHIVE_FUNCTIONS(VOREL_ARCHIVE_RESOLVE)
#undef VOREL_ARCHIVE_RESOLVE
    if (!missing.empty()) {
        ::dlclose(handle);
        if (error)
            *error = std::string("load ") + library + ": " + missing;
        return nullptr;
    }
    // The handle is never closed: the table points into the library for the life of the process.
    return api;
}

const ArchiveApi *archiveApi(std::string *error)
{
    static std::mutex lock;
    static std::unique_ptr<const ArchiveApi> loaded;
    std::lock_guard<std::mutex> guard(lock);
    // A failed load leaves loaded empty, so the next call tries again; error is written only on a
    // call that actually attempts the load.
    if (!loaded)
        loaded = loadArchiveApi(kArchiveLibrary, error);
    return loaded.get();
}

} // namespace web::selfupgrade
