/*
 * Fills a camera state record with the starting values for a camera kind. IP kinds start focus at
 * 0, others at 8000. Saturation, gain, gamma and the 2C value depend on whether the kind is IP or
 * one of the named models.
 */
#include "modeldefaults.h"

#include "camdevice.h"

namespace modeldefaults {

namespace m = displayformat::model;

void apply(Cam_StateInfo &s, const displayformat::CameraKind &k)
{
    const bool ip = k.ip();
    s.focusPosition = ip ? 0 : 8000;
    s.saturation = (ip || k.is(m::kQX71) || k.is(m::kUniversal)) ? 7 : 3;
    if (ip || k.is(m::kQX71)) {
        s.gainLevel = 0;
        s.gammaLevel = 0;
        s.gamma = 0;
    } else {
        s.gainLevel = 1.0f;
        s.gammaLevel = 0.45f;
        s.gamma = 15;
    }
    if (k.is(m::kQX620_06X))
        s.value2C = 1.0f;
    else if (ip && !k.is(m::kQX82))
        s.value2C = 3.0f;
    else
        s.value2C = 0;
    s.zoomPosition = k.is(m::kQX610e) ? 16382 : 0;
    s.shutterLevel = 0;
    s.expComp = 0;
    s.hue = 7;
    s.bGain = s.rGain = 110;
    s.aperture = 0;
    s.irisIndex = 5;
    s.shutterIndex = 6;
    s.nrLevel = s.nr2dLevel = s.nr3dLevel = s.nrMode = 0;
    s.value7E0445 = s.value7E0146 = s.value7E0145 = 0;
    s.value7E0446 = 107;
    s.tiltSpeedLevel = s.panSpeedLevel = 12;
    // Iris level follows the focus default: 8000 / 6.8 ≈ 1176.5 for a non-IP kind, and 0 for IP.
    s.irisLevel = static_cast<float>(s.focusPosition) / 6.8f;
}

}  // namespace modeldefaults
