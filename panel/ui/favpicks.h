#pragma once
// Which functions the favourite pick pages offer. A pick is greyed when the
// camera has no such function (its page hides the buttons for that model or
// link) or when it is already a favourite on either knob: one button cannot
// stand at two places of the Fav page.

#include "displayformats.h"

#include <QList>

namespace favpicks {

// Pick ids 146..162 name the favourites 191..207; 163 is "None".
bool cameraHas(int pick, const displayformat::CameraKind &k);

// True when `pick` may replace favourite `editKey` on the current camera.
bool available(int pick, int editKey, const displayformat::CameraKind &k, const QList<int> &fav1,
               const QList<int> &fav2);

}  // namespace favpicks
