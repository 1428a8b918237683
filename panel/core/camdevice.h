#pragma once

#include "protocoltype.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

// The camera's modes and values. A plain value type: copied whole into presets,
// inquiry results and the HTTP API.
struct Cam_StateInfo {
    bool aeAuto = false;
    bool awbAuto = false;
    bool afAuto = false;
    bool blcOn = false;
    bool abbAuto = false;
    bool flag5 = false;
    float irisMin = 0;
    float irisMax = 0;  // 0 means 20
    float irisLevel = 0;
    int32_t irisIndex = 5;
    float gainLevel = 0;
    uint8_t bGain = 110;
    uint8_t rGain = 110;
    float focusStepTime = 1.0f;
    float zoomSpeed = 1.0f;
    float ptzSpeed = 1.0f;
    float shutterLevel = 0;
    int32_t shutterIndex = 6;
    uint8_t value2CSeq = 4;
    bool expCompOn = false;
    uint8_t value51 = 0;
    uint8_t saturation = 7;
    uint8_t valueA9 = 0;
    uint8_t valueA1 = 0;
    uint8_t valueA2 = 0;
    int32_t hue = 7;
    uint8_t aperture = 0;
    float expComp = 0;
    float value2C = 0;
    float gammaLevel = 0;
    int32_t gamma = 15;
    uint8_t value7E0446 = 107;
    int32_t value7E0445 = 0;
    int32_t value7E0146 = 0;
    int32_t value7E0145 = 0;
    int32_t focusPosition = 8000;
    int32_t zoomPosition = 0;
    uint8_t valueAA = 0;
    uint8_t value58 = 0;
    uint8_t nrLevel = 0;
    uint8_t nr2dLevel = 0;
    uint8_t nr3dLevel = 0;
    uint8_t nrMode = 0;
    int32_t matrixGainR = 0;
    float matrixHueR = 0;
    int32_t matrixGainMG = 0;
    float matrixHueMG = 0;
    int32_t matrixGainB = 0;
    float matrixHueB = 0;
    int32_t matrixGainCY = 0;
    float matrixHueCY = 0;
    int32_t matrixGainG = 0;
    float matrixHueG = 0;
    int32_t matrixGainYL = 0;
    float matrixHueYL = 0;
    uint8_t userMatrixPage = 0;
    uint8_t matrixMode = 0;
    int32_t matrixColour = 0;
    uint8_t panValue = 127;
    uint8_t tiltValue = 127;
    uint8_t tiltSpeedLevel = 12;
    uint8_t panSpeedLevel = 12;
    // Reserved bytes of the legacy record: nothing reads them, but they travel with every copy.
    std::array<uint8_t, 16> reserved{};

    bool operator==(const Cam_StateInfo &o) const;
    bool operator!=(const Cam_StateInfo &o) const { return !(*this == o); }
};

// Connection data of one camera channel plus its current state.
struct Cam_Info {
    uint8_t camId = 0;
    uint8_t camAddr = 1;
    int32_t protocol = PROTOCOL_VISCA_IP_SEQ;
    std::array<uint8_t, 4> ipAddr{{0, 0, 0, 0}};
    uint32_t baudRate = 9600;
    uint16_t port = 52381;
    int32_t uartType = 0;  // 0 RS-232, 1 first and 2 second RS-422/485 line; else none
    QString name = QStringLiteral("Cam 1");
    QString userName;   // default login comes from board.ini (see defaultCamInfo())
    QString password;
    QString camType = QStringLiteral("None");
    QString transport = QStringLiteral("UDP");
    QString extra;
    Cam_StateInfo state;
};

// A Cam_Info with every default, including the camera login from board.ini.
Cam_Info defaultCamInfo(uint8_t camId = 0);

class CamDevice : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPresetCount = 101;

    explicit CamDevice(uint8_t id, QObject *parent = nullptr);

    Cam_Info info;
    QString ipString = QStringLiteral("0.0.0.0");
    uint8_t presetNumber = 1;
    QList<Cam_StateInfo> presetStates;

    int getCamProtocolType() const { return info.protocol; }
    void setCameraInfo(const Cam_Info &i) { info = i; }
    Cam_Info getCameraInfo() const { return info; }
    Cam_StateInfo getCameraStateInfo() const { return info.state; }
    QString getCameraIPString() const { return ipString; }
    void setCameraIPString(const QString &text);
    void setCamLoginInfo(const QString &user, const QString &password);
    void cameraInit();
    void deviceInit(signed char n);

    // Preset gate: a preset command may act only while this record is the
    // connected current camera and n names one of presetStates.
    bool presetAllowed(int n) const;
    // After a save/clear of preset n has been sent: remember the current state with it.
    void storePresetState(int n);
};
