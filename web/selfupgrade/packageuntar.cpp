/*
 * Unpacks a gzip tar into a folder with libarchive, pairing a tar reader with a disk writer. Each
 * entry name is first checked by isSafeEntryName, then normalised and rebased under the folder's
 * realpath, and only regular files and directories reach the disk writer; hardlinks and other
 * types are skipped without error. copyData moves file contents block by block, keeping the
 * offsets the reader reports. The first refused or failing entry ends the unpacking with an error
 * text, and entries already written stay on disk.
 */
#include "packageuntar.h"

#include "archivelib.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace web::selfupgrade {

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive *)>;

// Builds "what: message", with a fixed text when libarchive has no message.
std::string archiveError(const ArchiveApi &la, archive *a, const std::string &what)
{
    const char *e = la.archive_error_string(a);
    return what + ": " + (e ? e : "unknown archive error");
}

// Strips "./" prefixes and repeated slashes; the result names the same place.
std::string normalise(const std::string &name)
{
    // Splits on '/' and drops empty and "." elements, e.g. "./a//b/" gives "a/b" and "./" gives
    // the empty string; ".." is kept, which is why isSafeEntryName runs first.
    std::string out;
    size_t i = 0;
    while (i < name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos)
            j = name.size();
        std::string part = name.substr(i, j - i);
        if (!part.empty() && part != ".") {
            if (!out.empty())
                out += '/';
            out += part;
        }
        i = j + 1;
    }
    return out;
}

// Passing the reader's offset on lets the disk writer place each block where the archive says it
// belongs rather than appending blindly.
std::string copyData(const ArchiveApi &la, archive *in, archive *out)
{
    const void *buf = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int r = la.archive_read_data_block(in, &buf, &size, &offset);
        if (r == ARCHIVE_EOF)
            return {};
        // Anything below ARCHIVE_OK, warnings included, ends the copy with an error.
        if (r < ARCHIVE_OK)
            return archiveError(la, in, "read");
        if (la.archive_write_data_block(out, buf, size, offset) < ARCHIVE_OK)
            return archiveError(la, out, "write");
    }
}

} // namespace

bool isSafeEntryName(const std::string &name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t i = 0;
    // The loop runs up to and including name.size() so a trailing '/' yields one final empty
    // element; each element is refused only when it is exactly "..", e.g. "a/../b" is refused
    // while "a/..b" passes.
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos)
            j = name.size();
        if (name.compare(i, j - i, "..") == 0 && j - i == 2)
            return false;
        i = j + 1;
    }
    return true;
}

std::string UnTar(const std::string &package, const std::string &folder)
{
    std::string loadError;
    const ArchiveApi *api = archiveApi(&loadError);
    if (!api)
        return loadError;
    const ArchiveApi &la = *api;

    // Only the last element is created, so a missing parent fails here; a folder that already
    // exists is accepted.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return "mkdir " + folder + ": " + std::strerror(errno);
    std::fprintf(stderr, "%s\n", folder.c_str());
    // Resolved once so the symlink guard below only judges what the archive adds.
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return "realpath " + folder + ": " + std::strerror(errno);
    const std::string base = resolved;

    ArchivePtr in(la.archive_read_new(), la.archive_read_free);
    la.archive_read_support_filter_gzip(in.get());
    la.archive_read_support_format_tar(in.get());
    // 64 KiB is the block size the reader uses when reading the package file.
    if (la.archive_read_open_filename(in.get(), package.c_str(), 64 * 1024) != ARCHIVE_OK)
        return archiveError(la, in.get(), "open " + package);

    ArchivePtr out(la.archive_write_disk_new(), la.archive_write_free);
    // The names handed over are absolute (base + entry), so the absolute-path refusal is applied
    // to the entry name itself by isSafeEntryName; ".." and symlinks are refused by both layers.
    la.archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                     | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                     | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_UNLINK);

    for (;;) {
        archive_entry *entry = nullptr;
        int r = la.archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_OK)
            return archiveError(la, in.get(), "read " + package);

        // A missing pathname becomes the empty string, which isSafeEntryName refuses, so a
        // nameless entry ends the unpacking with an error.
        const char *raw = la.archive_entry_pathname(entry);
        const std::string name = raw ? raw : "";
        if (!isSafeEntryName(name))
            return "refused entry " + name + ": outside the folder";
        const std::string rel = normalise(name);
        const auto type = la.archive_entry_filetype(entry);
        const bool isDir = type == AE_IFDIR;
        // A hardlink can carry the regular-file type with a link target set; excluding it keeps
        // links from being written at all.
        const bool isFile = type == AE_IFREG && la.archive_entry_hardlink(entry) == nullptr;
        // An empty rel comes from names like "." or "./", which denote the folder itself.
        if (rel.empty() || (!isDir && !isFile))
            continue; // links, devices and the like are never written

        const std::string path = base + "/" + rel;
        // The rewritten absolute name makes the disk writer place the entry under base whatever
        // the current working directory is.
        la.archive_entry_set_pathname(entry, path.c_str());
        // Files keep only their permission bits, so setuid, setgid and sticky bits are dropped,
        // e.g. 04755 becomes 0755; folders always get 0777.
        la.archive_entry_set_perm(entry, isDir ? 0777 : (la.archive_entry_perm(entry) & 0777));
        // Testing for less than ARCHIVE_OK makes a warning from the disk writer as fatal as an
        // error.
        if (la.archive_write_header(out.get(), entry) < ARCHIVE_OK)
            return archiveError(la, out.get(), "create " + path);
        if (isFile) {
            std::string err = copyData(la, in.get(), out.get());
            if (!err.empty())
                return err;
            std::fprintf(stderr, "Write: %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "Mkdir: %s\n", path.c_str());
        }
        if (la.archive_write_finish_entry(out.get()) < ARCHIVE_OK)
            return archiveError(la, out.get(), "finish " + path);
    }
    // A failing close is still reported as an error even though every entry has been written.
    if (la.archive_write_close(out.get()) != ARCHIVE_OK)
        return archiveError(la, out.get(), "close");
    return {};
}

} // namespace web::selfupgrade
