#pragma once
// Shared state that the main window owns and other parts read.

#include <QString>
#include <array>

// User colour-matrix page last shown for the current camera (0 = off).
extern int usermatrixid1;

// Free flags of the RS-485 camera addresses 0..7 (1 free, 0 taken) and their text form.
extern std::array<int, 8> rs485camidlist;
extern QString rs485camidliststring;
