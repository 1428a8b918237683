/*
 * Defines the process-wide values declared in the header, with their start-up values, and the
 * helpers that go with them. initGlobals puts configuration, custom commands, camera lists and
 * selection strings back to their start values and takes the serial device names from board
 * configuration. customCommandBytes turns custom command hex text into bytes, and
 * soft_global_delay waits while the caller's event loop keeps running.
 */
#include "globals.h"

#include "board.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

PTZProtocol *gPtzProtocol = nullptr;
Controller *gController = nullptr;
RequestHandler *gRequestHandler = nullptr;
QList<CamDevice *> gCamDeviceList;
CamDevice *gCurrentCam = nullptr;
QStringList gSearchResultList;

std::atomic<int> gCurrentProtocol{PROTOCOL_VISCA_IP};
std::atomic<int> gCurrenConnectStatus{CONNECT_IDLE};
int gCurrentProtocol_old = PROTOCOL_NONE;
int gCurrentProtocol_config = PROTOCOL_NONE;
int gCurrenConnectStatus_old = CONNECT_IDLE;
int baudratenumber = 0;
int gTraceState = 0;

QString gSoftWareVersion = QStringLiteral("V1.5.15");
GuardedString gMcuVersion{QStringLiteral("0.0")};
std::atomic<bool> gSystemUpdating{false};
std::atomic<bool> gMcuRevUpdate{false};

// These serve until initGlobals replaces them with the names from board configuration.
QString RS232NAME = QStringLiteral("/dev/ttyUSB0");
QString RS422NAME = QStringLiteral("/dev/ttyS0");
QString RS485NAME = QStringLiteral("/dev/ttyS3");
QString knobNAME1 = QStringLiteral("/dev/ttyS4");

QString cammodel, resolution, framerate, viscatype;
QString webcammodel, webresolution, webframerate;
int camidint = 1;
int RCPidint = 1;
QString camid, RCPid, camgroup;

std::array<QByteArray, kCustomCommandCount> gCustomCommandList;
std::array<QString, kCustomCommandCount> cmdString;

const std::array<float, 14> irisdiameter{{16, 14, 11, 9.6f, 8, 6.8f, 5.6f, 4.8f, 4, 3.4f, 2.8f, 2.4f, 2, 1.6f}};
const std::array<float, 15> irisdiameterforip{{18, 16, 13, 11, 9, 7.8f, 6.3f, 5.4f, 4.5f, 3.8f, 3.2f, 2.7f, 2.2f, 2, 1.6f}};
const std::array<int, 14> iriscmdvalue{{0x00, 0x05, 0x08, 0x12, 0x1C, 0x28, 0x37, 0x46, 0x55, 0x64, 0x74, 0x8C, 0xA5, 0xFA}};
const QStringList nr_23d{QStringLiteral("Off"), QStringLiteral("2D+3D Low"), QStringLiteral("2D+3D Mid"), QStringLiteral("2D+3D Hi")};
const QStringList nr_2d{QStringLiteral("Off"), QStringLiteral("2D Low"), QStringLiteral("2D Mid"), QStringLiteral("2D Hi")};
const QStringList nr_23dforqx82{QStringLiteral("Off"), QStringLiteral("2D"), QStringLiteral("3D Auto"),
                                QStringLiteral("3D level 1"), QStringLiteral("3D level 2"),
                                QStringLiteral("3D level 3"), QStringLiteral("3D level 4")};

SystemConfig gSystemConfig;

bool poweroffflag = false, setlockpinflag = false, matrixflag = false, campresetflag = false,
     savefileflag = false, networksetflag = false, networksetting = false, pedflag = false;

void initGlobals()
{
    gMcuVersion.set(QStringLiteral("0.0"));
    gSoftWareVersion = QStringLiteral("V1.5.15");
    gSystemConfig = SystemConfig();
    for (int i = 0; i < kCustomCommandCount; ++i) {
        gCustomCommandList[i].clear();
        cmdString[i].clear();
    }
    gSearchResultList.clear();
    gCamDeviceList.clear();
    gCurrentCam = nullptr;
    // The first call to board::config() reads board.ini; the serial names always follow it,
    // defaults included.
    const board::BoardConfig &bc = board::config();
    RS232NAME = bc.rs232;
    RS422NAME = bc.rs422;
    RS485NAME = bc.rs485;
    knobNAME1 = bc.mcu;
    // Rebuilt from the numeric ids, which initGlobals itself leaves unchanged.
    camid = QString::number(camidint);
    RCPid = QString::number(RCPidint);
    cammodel.clear();
    resolution.clear();
    framerate.clear();
    viscatype.clear();
    webcammodel.clear();
    webresolution.clear();
    webframerate.clear();
    camgroup.clear();
}

QByteArray customCommandBytes(const QString &hex)
{
    QByteArray out;
    // Steps two characters at a time: "8101040B02FF" yields 81 01 04 0B 02 FF and "ABC" yields AB
    // 0C. A pair that is not hex still adds a byte, 0, so the output is always half the text
    // length rounded up.
    for (int i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const uint v = hex.mid(i, 2).toUInt(&ok, 16);
        out.append(static_cast<char>(ok ? v : 0));
    }
    return out;
}

void soft_global_delay(uint16_t ms)
{
    if (ms == 0)
        return;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Each pass lets processEvents run for at most the time left, so a 50 ms wait ends soon
        // after 50 ms even while events keep arriving. Slots run here may themselves call this
        // function.
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(ms - t.elapsed()));
        // processEvents returns at once when nothing is pending; yield briefly instead of spinning.
        if (t.elapsed() < ms)
            QThread::msleep(1);
    }
}
