#pragma once
// Saved profiles (seven slots) and the copy of the current camera's state to
// other camera slots. Files: the profile file and its colour-matrix file under
// "MyApp(not clear)" (not touched by a factory reset), and the live page-state,
// slot-table and colour-matrix files.

#include "pagestate.h"
#include "settingsfiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace profiles {

struct ProfileData {
    settings::PageState page;
    // viscatype, ipstring, cammodel, resolution, framerate; the ids are not stored.
    settings::SlotSetup setup;
    QString filename;
};

// "filename" of each of the seven slots; empty: free.
QStringList profileNames();
// Name and link ("viscatype") of each of the seven slots, read in one pass:
// a profile loads only onto a camera on the same link.
struct ProfileSlots {
    QStringList names;
    QStringList links;
};
ProfileSlots profileSlots();
bool hasProfile(int slot);
// The name stored by a save: the typed name, or the radio button's caption when
// nothing was typed (so saving over a profile keeps its name).
QString nameToStore(const QString &typed, const QString &radioCaption);
void saveProfile(int slot, const ProfileData &data);
// Nothing when the slot has no group.
std::optional<ProfileData> loadProfile(int slot);

// Colour-matrix pages travel with a profile only for cameras whose matrix the
// panel drives: not "QX71*", not over IP, and button 18 offering "Hold".
bool matrixCopyAllowed(const QString &cammodel, const QString &viscatype, const QString &button18Text);
void copyMatrixToProfile(int camAddress, int slot);
void copyMatrixFromProfile(int slot, int camAddress);

// Copy check box k stands for slot k + 1: usable when that slot is set up on
// the same link and its camera button has a caption.
bool copyTargetUsable(int slot, const QString &currentViscatype, const QString &cameraCaption);
// Writes the current set-up (without the ids and the IP address: each target
// keeps its own camera) and page state into every target
// slot, marks them saved, and with withMatrix copies the matrix pages of
// camAddress to "camid" + target.
void copyToSlots(const QList<int> &targets, const settings::SlotSetup &setup, const settings::PageState &page,
                 int camAddress, bool withMatrix, QStringList &savedFlags);

}  // namespace profiles
