/*
 * Builds a gzip-compressed, pax-restricted tar through the libarchive functions reached via
 * archiveApi, returning an error text or an empty string on success. One archive writer and one
 * reused entry object are held by unique_ptrs whose deleters are the library's free functions, so
 * every early return releases both. For each entry the header is written before any data. Folders
 * carry only a header, while files take their bytes from the in-memory data or stream them from
 * sourcePath in 1 MiB reads. The gzip stream is only finished once archive_write_close succeeds.
 */
#include "packagetar.h"

#include "archivelib.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace web::selfupgrade {

namespace {
// libarchive may have no message for a failure; a null pointer must not reach std::string.
std::string errorText(const ArchiveApi &la, archive *a)
{
    const char *e = la.archive_error_string(a);
    return e ? e : "unknown archive error";
}
}  // namespace

std::string writeTarGz(const std::string &outPath, const std::vector<TarEntry> &entries)
{
    std::string loadError;
    // A null result means the library could not be used; the text archiveApi leaves in loadError
    // becomes the returned error.
    const ArchiveApi *api = archiveApi(&loadError);
    if (!api)
        return loadError;
    const ArchiveApi &la = *api;

    std::unique_ptr<archive, int (*)(archive *)> a(la.archive_write_new(), la.archive_write_free);
    la.archive_write_add_filter_gzip(a.get());
    la.archive_write_set_format_pax_restricted(a.get());
    // Nothing has been written yet when opening fails, and the unique_ptr still frees the writer
    // on this return.
    if (la.archive_write_open_filename(a.get(), outPath.c_str()) != ARCHIVE_OK)
        return std::string("open ") + outPath + ": " + errorText(la, a.get());

    std::unique_ptr<archive_entry, void (*)(archive_entry *)> e(la.archive_entry_new(),
                                                                la.archive_entry_free);
    std::vector<char> buf(1 << 20);
    // Taken once, so every member of the archive carries the same modification time.
    const time_t now = std::time(nullptr);
    for (const TarEntry &t : entries) {
        // The same entry object serves every member; clearing it keeps the type, size and
        // permissions of the previous member from leaking into this one.
        la.archive_entry_clear(e.get());
        la.archive_entry_set_pathname(e.get(), t.name.c_str());
        la.archive_entry_set_mtime(e.get(), now, 0);
        if (t.directory) {
            la.archive_entry_set_filetype(e.get(), AE_IFDIR);
            // OR-ing in 0700 gives the owner full access to every folder so files can be created
            // inside it on unpacking, e.g. mode 0644 becomes 0744.
            la.archive_entry_set_perm(e.get(), t.mode | 0700);
            if (la.archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
                return std::string("header ") + t.name + ": " + errorText(la, a.get());
            continue;
        }
        la.archive_entry_set_filetype(e.get(), AE_IFREG);
        la.archive_entry_set_perm(e.get(), t.mode);
        std::ifstream src;
        // The in-memory size is the default; a set sourcePath replaces it with the size stat
        // reports.
        la_int64_t size = static_cast<la_int64_t>(t.data.size());
        if (!t.sourcePath.empty()) {
            struct stat st {};
            if (::stat(t.sourcePath.c_str(), &st) != 0)
                return "stat " + t.sourcePath + ": " + std::strerror(errno);
            // The header promises this size before a byte is read, so any difference from what the
            // reads deliver ends in the "short read" error below.
            size = st.st_size;
            src.open(t.sourcePath, std::ios::binary);
            if (!src)
                return "open " + t.sourcePath + ": " + std::strerror(errno);
        }
        la.archive_entry_set_size(e.get(), size);
        if (la.archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
            return std::string("header ") + t.name + ": " + errorText(la, a.get());
        if (t.sourcePath.empty()) {
            // Empty data writes nothing: a header with size 0 is already a complete member.
            if (!t.data.empty() && la.archive_write_data(a.get(), t.data.data(), t.data.size()) < 0)
                return std::string("write ") + t.name + ": " + errorText(la, a.get());
        } else {
            la_int64_t left = size;
            while (left > 0) {
                src.read(buf.data(), static_cast<std::streamsize>(buf.size()));
                auto n = static_cast<size_t>(src.gcount());
                // gcount of 0 means end of file or a read error before the promised size was
                // reached; left then stays above zero and the check below reports it.
                if (n == 0)
                    break;
                if (la.archive_write_data(a.get(), buf.data(), n) < 0)
                    return std::string("write ") + t.name + ": " + errorText(la, a.get());
                left -= static_cast<la_int64_t>(n);
            }
            // left is also non-zero when the reads delivered more bytes than stat reported,
            // because it then drops below zero.
            if (left != 0)
                return "short read " + t.sourcePath;
        }
    }
    if (la.archive_write_close(a.get()) != ARCHIVE_OK)
        return std::string("close ") + outPath + ": " + errorText(la, a.get());
    return {};
}

} // namespace web::selfupgrade
