#pragma once
// Shared state that the main window owns and other parts read.

#include <QString>
#include <array>

// User colour-matrix page last shown for the current camera (0 = off).
extern int usermatrixid1;

// Free flags of the RS-485 camera addresses 0..7 (1 free, 0 taken) and their text form.
extern std::array<int, 8> rs485camidlist;
extern QString rs485camidliststring;

// Marks an RS-485 address free (true) or taken; an address outside 0..7 is ignored.
void markRs485Address(int address, bool free);
// Rebuilds unchoosedrs485camidlist: the placeholder 0, then the free addresses 1..7.
void rebuildFreeRs485List();
