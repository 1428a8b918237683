#pragma once
// The page-state file holds every slot's page buttons and grows to megabytes;
// QSettings rewrites all of it on every change. So the file is owned by a
// writer thread: the UI thread keeps the groups it has seen in memory, hands
// every change to the writer and never waits for the disk in a camera switch.
// UI thread only (the writer is internal).

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace settings::pagestatefile {

// Keys of `group` (empty when the group does not exist).
QVariantMap readGroup(const QString &group);
bool hasGroup(const QString &group);
// Sets the given keys of `group`; the writer stores them (whole file, atomically)
// in the background.
void writeGroup(const QString &group, const QVariantMap &values);
// Waits until every change is on disk (before copying the folder, at exit).
void flush();
// Forgets everything, pending changes included (the file is about to be deleted).
void discard();

}  // namespace settings::pagestatefile
