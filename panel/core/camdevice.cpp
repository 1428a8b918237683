/*
 * Holds one camera channel's record: connection data and live state in info, the dotted address
 * text, and one remembered state per preset. defaultCamInfo builds the baseline record, with the
 * login from board configuration, and the constructor, cameraInit and deviceInit all start from
 * it. presetAllowed gates preset commands on the process-wide connection status and current
 * camera, and storePresetState copies the live state into the chosen preset afterwards.
 */
#include "camdevice.h"

#include "board.h"
#include "globals.h"

#include <cstring>

bool Cam_StateInfo::operator==(const Cam_StateInfo &o) const
{
    // C++17 has no defaulted comparison; list the fields once here.
#define EQ(f) (f == o.f)
    // Every field takes part, the reserved bytes included, so a field added to the struct must be
    // added here too, or two states differing only in it compare equal.
    return EQ(aeAuto) && EQ(awbAuto) && EQ(afAuto) && EQ(blcOn) && EQ(abbAuto) && EQ(flag5)
        && EQ(irisMin) && EQ(irisMax) && EQ(irisLevel) && EQ(irisIndex) && EQ(gainLevel)
        && EQ(bGain) && EQ(rGain) && EQ(focusStepTime) && EQ(zoomSpeed) && EQ(ptzSpeed)
        && EQ(shutterLevel) && EQ(shutterIndex) && EQ(value2CSeq) && EQ(expCompOn) && EQ(value51)
        && EQ(saturation) && EQ(valueA9) && EQ(valueA1) && EQ(valueA2) && EQ(hue) && EQ(aperture)
        && EQ(expComp) && EQ(value2C) && EQ(gammaLevel) && EQ(gamma) && EQ(value7E0446)
        && EQ(value7E0445) && EQ(value7E0146) && EQ(value7E0145) && EQ(focusPosition)
        && EQ(zoomPosition) && EQ(valueAA) && EQ(value58) && EQ(nrLevel) && EQ(nr2dLevel)
        && EQ(nr3dLevel) && EQ(nrMode) && EQ(matrixGainR) && EQ(matrixHueR) && EQ(matrixGainMG)
        && EQ(matrixHueMG) && EQ(matrixGainB) && EQ(matrixHueB) && EQ(matrixGainCY)
        && EQ(matrixHueCY) && EQ(matrixGainG) && EQ(matrixHueG) && EQ(matrixGainYL)
        && EQ(matrixHueYL) && EQ(userMatrixPage) && EQ(matrixMode) && EQ(matrixColour)
        && EQ(panValue) && EQ(tiltValue) && EQ(tiltSpeedLevel) && EQ(panSpeedLevel)
        && EQ(reserved);
#undef EQ
}

Cam_Info defaultCamInfo(uint8_t camId)
{
    Cam_Info i;
    i.camId = camId;
    i.userName = board::config().cameraUser;
    i.password = board::config().cameraPassword;
    return i;
}

CamDevice::CamDevice(uint8_t id, QObject *parent)
    : QObject(parent), info(defaultCamInfo(id))
{
    // Names are one-based here: id 0 becomes "Cam 1".
    info.name = QStringLiteral("Cam %1").arg(int(id) + 1);
    // Presets are indexed 0 to kPresetCount-1 (0 to 100), and each starts from a default state.
    presetStates.reserve(kPresetCount);
    for (int i = 0; i < kPresetCount; ++i)
        presetStates.append(Cam_StateInfo());
}

void CamDevice::setCameraIPString(const QString &text)
{
    ipString = text;
    int byteIndex = 0;
    int start = 0;
    auto partValue = [&text](int from, int to) -> uint8_t {
        bool ok = false;
        const int v = text.mid(from, to - from).toInt(&ok, 10);
        return ok ? static_cast<uint8_t>(v & 0xFF) : 0;
    };
    for (int i = 0; i < text.size() && byteIndex < 3; ++i) {
        if (text.at(i) != QLatin1Char('.'))
            continue;
        info.ipAddr[byteIndex++] = partValue(start, i);
        start = i + 1;
        if (byteIndex == 3) {
            info.ipAddr[3] = partValue(start, text.size());
            break;
        }
    }
}

void CamDevice::setCamLoginInfo(const QString &user, const QString &password)
{
    info.userName = user;
    info.password = password;
}

void CamDevice::cameraInit()
{
    const uint8_t id = info.camId;
    info = defaultCamInfo(id);
    info.name = QStringLiteral("Cam %1").arg(int(id));
}

void CamDevice::deviceInit(signed char n)
{
    const uint8_t id = info.camId;
    info = defaultCamInfo(id);
    info.name = QStringLiteral("Cam %1").arg(int(n));
}

bool CamDevice::presetAllowed(int n) const
{
    // The status is read once from the atomic; n must name an existing entry, 0 to 100 for the
    // list the constructor builds.
    return gCurrenConnectStatus.load() == CONNECT_CONNECTED && gCurrentCam == this && n >= 0
        && n < presetStates.size();
}

void CamDevice::storePresetState(int n)
{
    if (n >= 0 && n < presetStates.size())
        presetStates[n] = info.state;
}
