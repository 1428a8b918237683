#include "windowglobals.h"

int usermatrixid1 = 0;
std::array<int, 8> rs485camidlist{{1, 1, 1, 1, 1, 1, 1, 1}};
QString rs485camidliststring;
