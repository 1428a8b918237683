/*
 * Extracts a tar, or a gzip-compressed tar, into one existing folder with libarchive, using one
 * read handle and one disk-writer handle. extractArchive walks the headers in order and refuses
 * the whole archive at the first entry that is not a plain file or folder, or whose name leaves
 * the folder. Each accepted name is rewritten to an absolute path under the canonical target, and
 * file data is copied block by block through copyData. Both handles are freed by their unique_ptr
 * deleters on every return, including the early error returns, and entries written before a
 * refusal stay on disk.
 */
#include "updatearchive.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace update {

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive *)>;

QString archiveError(archive *a)
{
    // libarchive may have no message for a failure, so a fallback text keeps the log line
    // readable.
    const char *e = archive_error_string(a);
    return e ? QString::fromLocal8Bit(e) : QStringLiteral("unknown archive error");
}

// The entry's name relative to the target, or an empty string when it must not
// be written. "." (the archive's own top folder) comes back as ".".
QString safeRelativeName(const QString &raw)
{
    // Refused names come back empty, and the caller reports them as pointing outside the folder.
    // For example, "a//./b" is cleaned to "a/b" and "./" to ".". "x/../y" is refused by the loop
    // even though cleanPath would turn it into "y".
    if (raw.isEmpty() || raw.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = raw.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        if (p == QLatin1String(".."))
            return {};
    }
    const QString clean = QDir::cleanPath(raw);
    if (clean.isEmpty() || clean.startsWith(QLatin1String("../")) || clean == QLatin1String(".."))
        return {};
    return clean;
}

bool copyData(archive *in, archive *out, QString *error)
{
    for (;;) {
        const void *buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(in, &buf, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        // Warnings pass. Only the failed and fatal codes, which lie below ARCHIVE_WARN, stop the
        // copy.
        if (r < ARCHIVE_WARN) {
            *error = archiveError(in);
            return false;
        }
        if (archive_write_data_block(out, buf, size, offset) < ARCHIVE_WARN) {
            *error = archiveError(out);
            return false;
        }
    }
}

}  // namespace

ExtractResult extractArchive(const QString &archivePath, const QString &targetDir)
{
    ExtractResult res;
    // Resolved once: the symlink guard then judges only what the archive adds.
    const QString target = QFileInfo(targetDir).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so this check also catches a
    // missing target.
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        res.error = QStringLiteral("no folder ") + target;
        return res;
    }

    ArchivePtr in(archive_read_new(), &archive_read_free);
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) != ARCHIVE_OK) {
        res.error = archivePath + QStringLiteral(": ") + archiveError(in.get());
        return res;
    }

    ArchivePtr out(archive_write_disk_new(), &archive_write_free);
    // No owner, ACL, xattr or special bits from the archive; the process umask applies.
    // The writer gets target + entry, an absolute name, so the absolute-path refusal
    // (ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS) is applied to the entry's own name by
    // safeRelativeName; ".." and symlinks are refused there and by the writer.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                                                  | ARCHIVE_EXTRACT_SECURE_SYMLINKS);

    for (;;) {
        archive_entry *entry = nullptr;
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            res.error = archiveError(in.get());
            return res;
        }
        const char *rawName = archive_entry_pathname(entry);
        const QString raw = rawName ? QString::fromUtf8(rawName) : QString();
        const auto type = archive_entry_filetype(entry);
        // This check runs before the name check, so hard links, symbolic links and device or fifo
        // entries are refused whatever they are called.
        if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry)) {
            res.error = QStringLiteral("entry %1 is not a regular file or folder").arg(raw);
            return res;
        }
        const QString rel = safeRelativeName(raw);
        if (rel.isEmpty()) {
            res.error = QStringLiteral("entry %1 points outside the folder").arg(raw);
            return res;
        }
        // The archive's own top folder maps onto the target itself, which already exists, so it is
        // skipped.
        if (rel == QLatin1String(".")) {
            archive_read_data_skip(in.get());
            continue;
        }
        const QByteArray full = QFile::encodeName(target + QLatin1Char('/') + rel);
        archive_entry_set_pathname(entry, full.constData());
        // Limits the mode to at most rwxr-xr-x. For example, 0777 becomes 0755 and 0666 becomes
        // 0644, and setuid, setgid and sticky bits are dropped.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) {
            res.error = rel + QStringLiteral(": ") + archiveError(out.get());
            return res;
        }
        // Folders and empty files carry no data, so only a regular file with a non-zero size
        // reaches copyData.
        if (type == AE_IFREG && archive_entry_size(entry) > 0 && !copyData(in.get(), out.get(), &res.error)) {
            res.error.prepend(rel + QStringLiteral(": "));
            return res;
        }
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) {
            res.error = rel + QStringLiteral(": ") + archiveError(out.get());
            return res;
        }
        // Only files are listed in written; folders created along the way are not.
        if (type == AE_IFREG)
            res.written.append(rel);
    }
    if (archive_write_close(out.get()) != ARCHIVE_OK) {
        res.error = archiveError(out.get());
        return res;
    }
    res.ok = true;
    return res;
}

}  // namespace update
