#pragma once
// libarchive (and the compression, XML and ICU libraries it pulls in) is only needed when a
// package is read or written, so the web service loads it on first use instead of at start: it
// would otherwise be most of the idle resident memory. The headers are used for the prototypes
// only; every call goes through the table below.

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>

namespace web::selfupgrade {

// The versioned name: a development link (libarchive.so) need not exist on the board.
inline constexpr const char kArchiveLibrary[] = "libarchive.so.13";

// Every libarchive function the packages use; X(name) is expanded once per function.
#define VOREL_ARCHIVE_FUNCTIONS(X) \
    X(archive_error_string) \
    X(archive_read_new) \
    X(archive_read_free) \
    X(archive_read_support_filter_gzip) \
    X(archive_read_support_format_tar) \
    X(archive_read_open_filename) \
    X(archive_read_next_header) \
    X(archive_read_data_block) \
    X(archive_write_new) \
    X(archive_write_disk_new) \
    X(archive_write_disk_set_options) \
    X(archive_write_add_filter_gzip) \
    X(archive_write_set_format_pax_restricted) \
    X(archive_write_open_filename) \
    X(archive_write_header) \
    X(archive_write_data) \
    X(archive_write_data_block) \
    X(archive_write_finish_entry) \
    X(archive_write_close) \
    X(archive_write_free) \
    X(archive_entry_new) \
    X(archive_entry_free) \
    X(archive_entry_clear) \
    X(archive_entry_pathname) \
    X(archive_entry_hardlink) \
    X(archive_entry_filetype) \
    X(archive_entry_perm) \
    X(archive_entry_set_pathname) \
    X(archive_entry_set_perm) \
    X(archive_entry_set_filetype) \
    X(archive_entry_set_size) \
    X(archive_entry_set_mtime)

struct ArchiveApi
{
#define VOREL_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    VOREL_ARCHIVE_FUNCTIONS(VOREL_ARCHIVE_MEMBER)
#undef VOREL_ARCHIVE_MEMBER
};

// Loads the named library and resolves every entry point. Returns nullptr and sets *error
// (library name and cause) when the library or one of the functions is missing. A library that
// loads stays loaded for the life of the process, so the table never dangles.
std::unique_ptr<const ArchiveApi> loadArchiveApi(const char *library, std::string *error);

// The process-wide table for kArchiveLibrary, loaded on the first call; thread-safe. A failed
// load is tried again on the next call.
const ArchiveApi *archiveApi(std::string *error);

} // namespace web::selfupgrade
