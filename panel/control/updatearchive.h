#pragma once
// Unpacks a tar (optionally gzip-compressed) from a USB drive into one folder.
// Only regular files and folders are written, and only inside that folder:
// absolute names, ".." components, links and device entries refuse the whole
// archive. Blocking; call from any thread.

#include <QString>
#include <QStringList>

namespace update {

struct ExtractResult {
    bool ok = false;
    QString error;        // first problem, for the log
    QStringList written;  // relative names of the files written, in archive order
};

ExtractResult extractArchive(const QString &archivePath, const QString &targetDir);

}  // namespace update
