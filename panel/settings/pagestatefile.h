#pragma once
// The page-state file holds every slot's page buttons and grows to megabytes.
// QSettings neither caches a file that large between objects nor writes less
// than all of it, so this file stays parsed in one long-lived object, and its
// writes reach the disk (atomically, whole file) right after the current event
// instead of inside a camera switch. UI thread only.

class QSettings;

namespace settings::pagestatefile {

// For reading: first picks up changes made on disk by others, unless writes of
// our own are still pending (they are newer).
QSettings &forRead();
// For writing: the changes are flushed once control returns to the event loop
// (at once when there is none).
QSettings &forWrite();
// Writes pending changes now (before the file is copied, at exit).
void flush();
// Forgets the in-memory copy and anything pending (the file is about to be deleted).
void discard();

}  // namespace settings::pagestatefile
