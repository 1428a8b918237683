#pragma once
// Page buttons to and from their stored look (style sheet, caption, enabled
// state; the geometry is stored but never put back).

#include "pagestate.h"

class QButtonGroup;

namespace settings {

std::map<int, ButtonState> capturePageButtons(const QButtonGroup *group);
// Ids missing from `buttons` or from the group are left alone.
void applyPageButtons(QButtonGroup *group, const std::map<int, ButtonState> &buttons);

}  // namespace settings
