#pragma once
// Camera record values a freshly chosen model and link start from.

#include "displayformats.h"

struct Cam_StateInfo;

namespace modeldefaults {

void apply(Cam_StateInfo &s, const displayformat::CameraKind &k);

}  // namespace modeldefaults
