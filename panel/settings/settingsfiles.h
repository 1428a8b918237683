#pragma once
// The panel's settings files: where each lives on the board and the loaders
// and savers over plain data. Each operation opens its own short-lived
// QSettings (INI format, explicit path under the board root) and lets it
// write on destruction, as the files on deployed boards expect.

#include "pagestate.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

struct SystemConfig;

namespace settings {

constexpr int kSlotTableSize = 101;  // slots 1..100; entry 0 belongs to no slot
constexpr int kRs485AddressCount = 8;
constexpr int kProfileSlotCount = 7;
constexpr int kMatrixPageCount = 6;

// <board>/oem/.config/<org>/<app>.conf
QString filePath(const char *org, const char *app);
bool fileExists(const char *org, const char *app);
std::unique_ptr<QSettings> open(const char *org, const char *app);

// File 1: PIN lock
struct LockData {
    bool locked = false;
    QString pin;
};
// A missing file gives an unlocked panel with an empty PIN.
LockData loadLockData();
void saveLockData(const LockData &d);
// Unlock writes only the flag; the old PIN stays in the file.
void saveLockFlag(bool locked);

// File 2: camera button labels, 101 entries. A missing file gives 101 empty strings.
QStringList loadLabels();
void saveLabels(const QStringList &labels);

// File 3: saved-slot flags, 101 entries "1"/"0". A missing file gives 101 times "0".
QStringList loadSavedFlags();
void saveSavedFlags(const QStringList &flags);

// File 4: network. Loading changes cfg only when the file exists (returns whether it did).
bool loadNetwork(SystemConfig &cfg);
void saveNetwork(const SystemConfig &cfg);
// The same on the shared gSystemConfig; save logs "settingsave--end".
bool networkinitinfo();
void networkdatasave();

// File 5: per-slot page state, group "camera" + slot.
bool hasCameraPage(int slot);
PageState loadCameraPage(int slot);
void saveCameraPage(int slot, const PageState &state, bool withReverseFlags);
// The colour matrix page and the profile load key this by camera address, not slot.
int loadUserMatrixId(int camAddress);
void saveUserMatrixId(int camAddress, int id);

// File 6: camera slot table, group "camdefaultid" + slot.
struct SlotSetup {
    QString viscatype;
    QString cammodel;
    QString resolution;
    QString framerate;
    int RCPidint = 0;
    int camidint = 0;
    QString ipstring;
    bool operator==(const SlotSetup &o) const;
};
SlotSetup loadSlotSetup(int slot);
// withIds false: leaves "RCPidint" and "camidint" alone (profile copy).
void saveSlotSetup(int slot, const SlotSetup &setup, bool withIds = true);
void saveSlotIds(int slot, int rcpId, int camId);
// The set-up of the current camera from the shared globals and the current record.
SlotSetup currentSlotSetup();
// Link, model, format and ids of `setup` into the shared globals (the camera
// record's IP address is the caller's: not every caller takes it).
void setCurrentSlotSetup(const SlotSetup &setup);

// Marks slot saved (file 3), writes its set-up (file 6) and its page state (file 5).
void savecurrentlabel(int slot, QStringList &savedFlags, const SlotSetup &setup, const PageState &state);

// File 7: RS-485 address flags (1 free, 0 taken). A missing file gives all free.
std::array<int, kRs485AddressCount> loadRs485List();
void saveRs485List(const std::array<int, kRs485AddressCount> &list);

// File 8 group names, and copying every key of one group to another (files 8 and 10).
QString matrixGroup(int camAddress, int page);
QString profileMatrixGroup(int profileSlot, int page);
// Copies every key of group `from` in file (fromOrg, fromApp) into group `to` of (toOrg, toApp).
void copyGroup(const char *fromOrg, const char *fromApp, const QString &from, const char *toOrg,
               const char *toApp, const QString &to);

// Writes what is still pending (the page-state file is flushed after the
// current event): call before copying the settings folder or rebooting.
void flushPendingWrites();
// Factory reset: removes every file of the live settings folder (pending
// writes included); the profiles folder stays.
bool eraseLiveSettings();

}  // namespace settings
