#pragma once
// Values gathered by the inquiry chain of a connection; the controller copies
// them into the camera's state record once the connection succeeded.

#include "camdevice.h"

#include <QMetaType>
#include <cstdint>

struct PosState {
    bool aeAuto = false;
    bool awbAuto = false;
    bool afAuto = false;
    bool blcOn = false;
    bool abbAuto = false;
    bool flag5 = false;
    float irisLevel = 0;
    float gainLevel = 0;
    uint8_t bGain = 140;
    uint8_t rGain = 110;
    float zoomSpeed = 1.0f;
    float ptzSpeed = 1.0f;
    float shutterLevel = 0;
    uint8_t value2CSeq = 4;
    uint8_t saturation = 8;
    uint8_t value7E0446 = 107;
    int32_t focusPosition = 8000;
    uint8_t tiltSpeedLevel = 12;
    uint8_t panSpeedLevel = 12;

    // Writes every field into the same-named field of a camera state record.
    void copyInto(Cam_StateInfo &s) const;
    bool operator==(const PosState &o) const;
    bool operator!=(const PosState &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(PosState)
