/*
 * Keeps the RS-485 address free flags and derives from them the list of free addresses.
 */
#include "windowglobals.h"

#include "uiglobals.h"

int usermatrixid1 = 0;
std::array<int, 8> rs485camidlist{{1, 1, 1, 1, 1, 1, 1, 1}};
QString rs485camidliststring;

void markRs485Address(int address, bool free)
{
    if (address >= 0 && address < static_cast<int>(rs485camidlist.size()))
        rs485camidlist[static_cast<size_t>(address)] = free ? 1 : 0;
}

void rebuildFreeRs485List()
{
    // Index 0 of the flags is never read, so the list always starts with the placeholder 0 alone.
    unchoosedrs485camidlist = {0};
    for (int a = 1; a <= 7; ++a) {
        if (rs485camidlist[static_cast<size_t>(a)] == 1)
            unchoosedrs485camidlist << a;
    }
}
