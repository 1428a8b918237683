#pragma once
// Process-wide state of the panel program. Everything here belongs to the UI
// thread, except the atomics, which the link threads and the update worker
// read or write as single words.

#include "camdevice.h"
#include "protocoltype.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>

class PTZProtocol;
class Controller;
class RequestHandler;

// A string written on one thread and read on another (the MCU version).
class GuardedString
{
public:
    explicit GuardedString(QString v = {}) : m_value(std::move(v)) {}
    QString get() const
    {
        QMutexLocker l(&m_mutex);
        return m_value;
    }
    void set(const QString &v)
    {
        QMutexLocker l(&m_mutex);
        m_value = v;
    }

private:
    mutable QMutex m_mutex;
    QString m_value;
};

struct SystemConfig {
    uint8_t dhcpEnable = 0;
    std::array<uint8_t, 4> dhcpIpAddr{{0, 0, 0, 0}};
    std::array<uint8_t, 4> dhcpNetMask{{0, 0, 0, 0}};
    std::array<uint8_t, 4> dhcpGateWay{{0, 0, 0, 0}};
    std::array<uint8_t, 4> ipAddr{{192, 168, 2, 177}};
    std::array<uint8_t, 4> netMask{{255, 255, 255, 0}};
    std::array<uint8_t, 4> gateWay{{192, 168, 2, 1}};
    uint8_t backlight = 200;
    uint8_t osdMenuOn = 0;
};

// Core objects
extern PTZProtocol *gPtzProtocol;
extern Controller *gController;
extern RequestHandler *gRequestHandler;
extern QList<CamDevice *> gCamDeviceList;
extern CamDevice *gCurrentCam;
extern QStringList gSearchResultList;

// Protocol and connection state. The IP link reads the first two from its own thread.
extern std::atomic<int> gCurrentProtocol;
extern std::atomic<int> gCurrenConnectStatus;
extern int gCurrentProtocol_old;
extern int gCurrentProtocol_config;
extern int gCurrenConnectStatus_old;
extern int baudratenumber;
extern int gTraceState;

// Versions and update flags
extern QString gSoftWareVersion;
extern GuardedString gMcuVersion;
extern std::atomic<bool> gSystemUpdating;
extern std::atomic<bool> gMcuRevUpdate;

// Serial device names (from board.ini on a simulated board)
extern QString RS232NAME;
extern QString RS422NAME;
extern QString RS485NAME;
extern QString knobNAME1;

// Camera selection
extern QString cammodel, resolution, framerate, viscatype;
extern QString webcammodel, webresolution, webframerate;
extern int camidint, RCPidint;
extern QString camid, RCPid, camgroup;

// Custom commands: hex text and the bytes made from it
constexpr int kCustomCommandCount = 6;
extern std::array<QByteArray, kCustomCommandCount> gCustomCommandList;
extern std::array<QString, kCustomCommandCount> cmdString;

// Lookup tables, constant after start-up
extern const std::array<float, 14> irisdiameter;
extern const std::array<float, 15> irisdiameterforip;
extern const std::array<int, 14> iriscmdvalue;
extern const QStringList nr_23d;
extern const QStringList nr_2d;
extern const QStringList nr_23dforqx82;

extern SystemConfig gSystemConfig;

// Modal page flags
extern bool poweroffflag, setlockpinflag, matrixflag, campresetflag, savefileflag,
    networksetflag, networksetting, pedflag;

// Sets the process-wide values to their initial values, in start-up order,
// except the protocol object, which the program creates right after.
void initGlobals();

// Hex text ("8101040B02FF") to bytes, two digits at a time; a final single
// digit becomes a byte of its own.
QByteArray customCommandBytes(const QString &hex);

// Waits at least ms milliseconds while the calling thread's event loop keeps
// processing events; slots may run inside it.
void soft_global_delay(uint16_t ms);
