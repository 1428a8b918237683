#pragma once
// In-process file work of the update: copies, folder clean-up, atomic rewrites.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace updatefiles {

// Installed programs: owner may write, everybody may run.
constexpr QFileDevice::Permissions kProgramMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::ExeOther;

// Copies a regular file over `to` (replacing it) and sets `mode`. The data is
// flushed before returning.
bool copyFile(const QString &from, const QString &to, QFileDevice::Permissions mode, QString *error);

// Removes every entry of `dir` whose name does not start with '.', folders
// recursively; symbolic links are removed, never followed. True when all went.
bool removeContents(const QString &dir);

// Writes data to a temporary file next to `path` and renames it over `path`,
// keeping the old file's permissions.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error);

}  // namespace updatefiles
