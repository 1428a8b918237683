/*
 * writeTar streams a list of Entry values through a libarchive writer in restricted pax format,
 * optionally through a gzip filter. For each entry it writes a header, and for a regular file it
 * also writes the bytes. Names and link targets go in exactly as given, so tests can hand the
 * unpacker any path. It returns false at the first libarchive call that fails, which can leave a
 * partial file at path.
 */
#pragma once
// Builds tar archives entry by entry for tests, including entries that a
// well-behaved packer never writes (absolute names, "..", links, devices).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace tartest {

// Member order is type, name, data, target; tests build entries with brace lists in that order.
struct Entry {
    enum Type { File, Dir, Symlink, Hardlink, CharDevice } type = File;
    QString name;
    QByteArray data;  // file contents
    QString target;   // link target
};

inline bool writeTar(const QString &path, const QList<Entry> &entries, bool gzip = false)
{
    // The custom deleter frees the writer on every return path, including the early failures.
    std::unique_ptr<archive, int (*)(archive *)> a(archive_write_new(), &archive_write_free);
    if (gzip)
        archive_write_add_filter_gzip(a.get());
    archive_write_set_format_pax_restricted(a.get());
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const Entry &e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry *)> en(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname(en.get(), e.name.toUtf8().constData());
        // Every entry, including directories and links, gets mode 0644.
        archive_entry_set_perm(en.get(), 0644);
        switch (e.type) {
        case Entry::File:
            archive_entry_set_filetype(en.get(), AE_IFREG);
            // The header size must equal the number of bytes written after the header, or the
            // archive is malformed.
            archive_entry_set_size(en.get(), e.data.size());
            break;
        case Entry::Dir: archive_entry_set_filetype(en.get(), AE_IFDIR); break;
        case Entry::Symlink:
            archive_entry_set_filetype(en.get(), AE_IFLNK);
            archive_entry_set_symlink(en.get(), e.target.toUtf8().constData());
            break;
        case Entry::Hardlink:
            // A hard link is a regular-file header that names its target. Its size stays 0, so no
            // data follows it.
            archive_entry_set_filetype(en.get(), AE_IFREG);
            archive_entry_set_hardlink(en.get(), e.target.toUtf8().constData());
            break;
        case Entry::CharDevice:
            archive_entry_set_filetype(en.get(), AE_IFCHR);
            archive_entry_set_rdev(en.get(), 0x0103);
            break;
        }
        if (archive_write_header(a.get(), en.get()) != ARCHIVE_OK)
            return false;
        // Empty files and all non-file entries consist of the header alone.
        if (e.type == Entry::File && !e.data.isEmpty()
            && archive_write_data(a.get(), e.data.constData(), size_t(e.data.size())) < 0)
            return false;
    }
    // Closing finishes the archive, and success depends on it.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

}  // namespace tartest
