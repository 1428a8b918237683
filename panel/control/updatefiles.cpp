/*
 * Three file helpers for the update: a chunked copy that removes a partly written target on any
 * failure, a clean-up of a folder's visible entries that never follows links, and an atomic
 * rewrite through QSaveFile. Each reports failure through its return value and a message in *error
 * where it takes one. That pointer is dereferenced without a check, so it must not be null.
 */
#include "updatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace updatefiles {

bool copyFile(const QString &from, const QString &to, QFileDevice::Permissions mode, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = from + QStringLiteral(": ") + in.errorString();
        return false;
    }
    // Removing first means a symbolic link or an existing file at `to` is replaced by a new file
    // instead of being written through.
    QFile::remove(to);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = to + QStringLiteral(": ") + out.errorString();
        return false;
    }
    QByteArray buf;
    while (!(buf = in.read(64 * 1024)).isEmpty()) {
        if (out.write(buf) != buf.size()) {
            *error = to + QStringLiteral(": ") + out.errorString();
            out.close();
            QFile::remove(to);
            return false;
        }
    }
    // An empty read means either end of file or a read error; this check tells them apart.
    if (in.error() != QFileDevice::NoError) {
        *error = from + QStringLiteral(": ") + in.errorString();
        out.close();
        QFile::remove(to);
        return false;
    }
    if (!out.flush() || !out.setPermissions(mode)) {
        *error = to + QStringLiteral(": ") + out.errorString();
        out.close();
        QFile::remove(to);
        return false;
    }
    out.close();
    return true;
}

bool removeContents(const QString &dir)
{
    bool ok = true;
    // Without QDir::Hidden, names starting with '.' are not listed, so they survive.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // Because ok comes last in each expression, every removal still runs after an earlier one
        // has failed.
        if (fi.isDir() && !fi.isSymLink())
            ok = QDir(fi.filePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(fi.filePath()) && ok;
    }
    return ok;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const QFileDevice::Permissions perms = QFileInfo(path).permissions();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    if (f.write(data) != data.size() || !f.commit()) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    // A path that did not exist yields no permissions, so the new file keeps its default mode.
    if (perms)
        QFile::setPermissions(path, perms);
    return true;
}

}  // namespace updatefiles
