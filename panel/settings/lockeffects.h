#pragma once
// What the PIN lock changes on the main window's buttons.

class QButtonGroup;

namespace lockeffects {

// Locked: camera buttons without a caption disabled, captioned ones usable.
// Unlocked: all enabled.
void applyToCameraButtons(QButtonGroup *camButtons, bool locked);
// Empty-favourite captions: 185..190 "No Button" / "Hold 2 sec", 208..213 "set" / "to set".
void applyToFavouriteCaptions(QButtonGroup *pageButtons, bool locked);

}  // namespace lockeffects
