/*
 * Builds the controller and drives the connection life cycle. The constructor creates four camera
 * records, starts the MCU link on its own thread, and creates the timers for search, connect,
 * state polling, debounced saving and backlight writes. Connecting marks the status CONNECTING and
 * asks the protocol for an inquiry; a queued 500 ms timer then reads the protocol's query progress
 * to set CONNECTED or FAILED. While connected, a 2 s poll mirrors the camera's auto flags into the
 * current record and reports a disconnect after repeated failed polls. The connection status,
 * protocol, current camera, camera list and trace state are process-wide globals shared with other
 * files.
 */
#include "controller.h"

#include "board.h"
#include "globals.h"
#include "knobport.h"

#include <QDebug>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcCtl, "vorel.controller")

namespace {
constexpr int kSearchWindowMs = 2000;
constexpr int kStateQueryMs = 2000;
// Every change restarts this debounce, so a burst of adjustments saves once, 200 ms after the last
// one.
constexpr int kSaveStepMs = 200;
constexpr int kConnectRestoreMs = 3000;
constexpr int kScreenDetailMs = 500;
constexpr int kUpdateCheckMs = 500;
constexpr int kMcuBaud = 115200;
// Values of gTraceState tested here: 3 while a track plays and 1 while one records.
constexpr int kTracePlaying = 3;
constexpr int kTraceRecording = 1;
}  // namespace

bool b_power_on = true;
bool b_flip = false;

Controller::Controller(QObject *parent) : QObject(parent)
{
    // Registered so that uint8_t arguments can cross queued connections.
    qRegisterMetaType<uint8_t>("uint8_t");
    // 1. speeds and flags
    panSpeedFactor = tiltSpeedFactor = zoomSpeedFactor = 0.1f;
    lastAdjustCmd = 0;
    menuDepth = 0;
    screenLightPending = keyboardLightPending = false;
    keyboardLightLevel = 0;
    // The lambda captures this. The destructor unregisters it so that the protocol object never
    // reads a destroyed controller.
    if (gPtzProtocol) {
        gPtzProtocol->setSpeedFactorSource(
            [this] { return SpeedFactors{panSpeedFactor, tiltSpeedFactor, zoomSpeedFactor}; });
    }

    // 2. camera records
    camdeviceListInit();

    // 3. MCU link on its own thread
    knobThread = new QThread(this);
    knobThread->setObjectName(QStringLiteral("mcu-link"));
    // Created without a parent because Qt refuses to move an object that has one. The destructor
    // deletes it explicitly.
    m_knob = new knobPort(kMcuBaud);
    connect(knobThread, &QThread::started, m_knob, &knobPort::slot_knobInit);
    connect(m_knob, &knobPort::signal_knobrevup1, this, &Controller::slot_knobup1);
    connect(m_knob, &knobPort::signal_knobrevup2, this, &Controller::slot_knobup2);
    connect(m_knob, &knobPort::signal_knobrevdown1, this, &Controller::slot_knobdown1);
    connect(m_knob, &knobPort::signal_knobrevdown2, this, &Controller::slot_knobdown2);
    connect(m_knob, &knobPort::signal_knobreventer1, this, &Controller::slot_knobenter1);
    connect(m_knob, &knobPort::signal_knobreventer2, this, &Controller::slot_knobenter2);
    connect(m_knob, &knobPort::signal_mcuRecVersion, this, &Controller::signal_mcuRecVersion);
    // The update code reuses its frame buffer for the next chunk: copy while the
    // emitter still holds it, then queue the copy to the link thread.
    connect(
        this, &Controller::signal_UpdateMcuUartSend, this,
        [this](char *buf, int length) {
            if (!buf || length <= 0)
                return;
            const QByteArray frame(buf, length);
            // The frame and the knob pointer are captured by value, and m_knob as context makes
            // the lambda run on the link thread.
            QMetaObject::invokeMethod(
                m_knob, [knob = m_knob, frame] { knob->slot_UpdateMcuUartSendBytes(frame); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // Connections made before the move stay valid. Their automatic type makes knob signals arrive
    // queued on this thread.
    m_knob->moveToThread(knobThread);
    knobThread->start(QThread::InheritPriority);

    // 4. timers
    auto timer = [this](int interval) {
        auto *t = new QTimer(this);
        if (interval > 0)
            t->setInterval(interval);
        return t;
    };
    searchTimer = timer(kSearchWindowMs);
    connectWaitTimer = timer(0);
    stateQueryTimer = timer(kStateQueryMs);
    netWorkTimer = timer(0);
    saveStepTimer = timer(kSaveStepMs);
    adjustStopTimer = timer(0);
    devUpdateTimer = timer(0);
    connectRestoreTimer = timer(kConnectRestoreMs);
    screenDetailTimer = timer(kScreenDetailMs);
    camOsdWorkingTimer = timer(0);
    knobUp1Timer = timer(200);
    knobDown1Timer = timer(200);
    knobUp2Timer = timer(200);
    knobDown2Timer = timer(200);
    // Coarse timers may fire 5 % early; the settle re-send must not come before 200 ms.
    // Single shot: a turn that connects no handler (menu keys, modal pages) leaves nothing ticking.
    for (QTimer *t : {knobUp1Timer, knobDown1Timer, knobUp2Timer, knobDown2Timer}) {
        t->setTimerType(Qt::PreciseTimer);
        t->setSingleShot(true);
    }
    connect(searchTimer, &QTimer::timeout, this, &Controller::slot_SearchCompleted);
    connect(connectWaitTimer, &QTimer::timeout, this, &Controller::slot_ConnectCompleted);
    connect(stateQueryTimer, &QTimer::timeout, this, &Controller::slot_CamStateQuiry);
    connect(devUpdateTimer, &QTimer::timeout, this, &Controller::slot_devUpdateTimeout);
    connect(netWorkTimer, &QTimer::timeout, this, &Controller::slot_netWork_timeOut);
    connect(saveStepTimer, &QTimer::timeout, this, &Controller::onSaveStepTimeout);
    connect(adjustStopTimer, &QTimer::timeout, this, &Controller::slot_adjustStopTimeOut);
    connect(connectRestoreTimer, &QTimer::timeout, this, &Controller::onConnectRestoreTimeout);
    connect(screenDetailTimer, &QTimer::timeout, this, &Controller::onScreenDetailTimeout);

    // 5. update machinery
    updateCheckTimer = std::make_unique<QTimer>();
    updateCheckTimer->setInterval(kUpdateCheckMs);
    rebootTimer = std::make_unique<QTimer>();
    // Runs last, after every timer it might use exists.
    setupUpdate();
}

Controller::~Controller()
{
    teardownUpdate();
    if (gPtzProtocol)
        gPtzProtocol->setSpeedFactorSource(nullptr);
    if (knobThread->isRunning()) {
        // Blocks until slot_knobClose finishes on the link thread, which requires the destructor
        // to run on another thread. The port is deleted only after that thread has stopped.
        QMetaObject::invokeMethod(m_knob, &knobPort::slot_knobClose, Qt::BlockingQueuedConnection);
        knobThread->quit();
        knobThread->wait();
    }
    delete m_knob;
}

void Controller::camdeviceListInit()
{
    struct Default {
        int protocol;
        int uartType;
    };
    // Entry 0 is never read, so record 0 keeps CamDevice's own defaults. Calling this twice
    // appends eight records.
    static const Default defaults[] = {{PROTOCOL_VISCA_IP_SEQ, 0},
                                       {PROTOCOL_PELCO_D, 0},
                                       {PROTOCOL_VISCA_IP, 2},
                                       {PROTOCOL_VISCA, 2}};
    for (int id = 0; id < 4; ++id) {
        auto *dev = new CamDevice(uint8_t(id));
        if (id > 0) {
            dev->info.protocol = defaults[id].protocol;
            dev->info.uartType = defaults[id].uartType;
        }
        gCamDeviceList.append(dev);
    }
}

void Controller::setCurrentCamera(CamDevice *dev)
{
    gCurrentCam = dev;
}

void Controller::searchDevice(Protocol_Type pro)
{
    // A second search is ignored while the 2 s window is still running.
    if (searchTimer->isActive() || !gPtzProtocol)
        return;
    gPtzProtocol->ptzSearch(pro);
    searchTimer->start(kSearchWindowMs);
}

void Controller::slot_SearchCompleted()
{
    searchTimer->stop();
    // Puts back the protocol and status saved in the _old globals before the search.
    gCurrentProtocol = gCurrentProtocol_old;
    gCurrenConnectStatus = gCurrenConnectStatus_old;
    emit signal_SearchCompleted();
}

void Controller::connectDevice(int camID)
{
    // A repeated connect while one is still pending queues a 3 s restore that fails a connection
    // still stuck in CONNECTING.
    if (gCurrenConnectStatus == CONNECT_CONNECTING)
        QMetaObject::invokeMethod(this, "devConnectStatueRestore", Qt::QueuedConnection, Q_ARG(int, kConnectRestoreMs));
    if (gCamDeviceList.isEmpty())
        return;
    // Example with four records: camID -1 gives 0, and camID 9 gives 3.
    const int index = camID < 0 ? 0 : std::min(camID, int(gCamDeviceList.size()) - 1);
    gCurrenConnectStatus = CONNECT_CONNECTING;
    if (gPtzProtocol)
        gPtzProtocol->ptzConnectInquiry(index);
    emit signal_controllerToKeyboard_groupCamId(index);
    QMetaObject::invokeMethod(this, "connectWaitTimerStart", Qt::QueuedConnection, Q_ARG(int, 500));
}

void Controller::connectWaitTimerStart(int sec)
{
    connectWaitTimer->start(sec);
}

void Controller::devConnectStatueRestore(int t)
{
    connectRestoreTimer->start(t);
}

// Only CONNECTING is downgraded; any status set meanwhile is left alone.
void Controller::onConnectRestoreTimeout()
{
    if (gCurrenConnectStatus == CONNECT_CONNECTING)
        gCurrenConnectStatus = CONNECT_FAILED;
    connectRestoreTimer->stop();
}

void Controller::slot_ConnectCompleted()
{
    connectWaitTimer->stop();
    // A playing track is stopped on every connect completion.
    if (gTraceState == kTracePlaying) {
        gTraceState = 0;
        emit signal_controller_track_stop();
    }
    // Protocols at or below PROTOCOL_PELCO_P connect without any check. Others need at least two
    // answered query steps, or they fail with all six auto flags cleared.
    if (gCurrentProtocol > PROTOCOL_PELCO_P) {
        if (!gPtzProtocol || gPtzProtocol->queryStep() < 2) {
            gCurrenConnectStatus = CONNECT_FAILED;
            if (gCurrentCam) {
                Cam_StateInfo &s = gCurrentCam->info.state;
                s.aeAuto = s.awbAuto = s.afAuto = s.blcOn = s.abbAuto = s.flag5 = false;
            }
            device_file_saveCamConfig();
            return;
        }
        if (gCurrentCam)
            gPtzProtocol->pos().copyInto(gCurrentCam->info.state);
    }
    gCurrenConnectStatus = CONNECT_CONNECTED;
    device_file_saveCamConfig();
    emit signal_controller_MenuSelID(1, 0, 0, 0, 1);
}

void Controller::slot_device_disConnect()
{
    gCurrenConnectStatus = CONNECT_IDLE;
}

void Controller::cam_inquiry_start()
{
    stateQueryTimer->start(kStateQueryMs);
}

void Controller::slot_CamStateQuiry()
{
    if (gCurrenConnectStatus != CONNECT_CONNECTED) {
        m_queryFailures = 0;
        stateQueryTimer->stop();
    }
    if (!gPtzProtocol)
        return;
    // Fewer than eight query steps counts as a failure. The fifth consecutive failure emits a
    // disconnect, and so does each later one, until a good poll resets the count.
    if (gPtzProtocol->queryStep() < 8) {
        if (++m_queryFailures > 4)
            emit signal_DeviceDisconnected();
    } else {
        const PosState &p = gPtzProtocol->pos();
        // Flag 0 mirrors the camera's flags into the record without sending anything back.
        cam_autoExposure(p.aeAuto, 0);
        cam_autoWhiteBalance(p.awbAuto, 0);
        cam_autoFocus(p.afAuto, 0);
        cam_autoBlackBalance(p.abbAuto, 0);
        cam_BLC(p.blcOn, 0);
        m_queryFailures = 0;
    }
    gPtzProtocol->ptzConnectInquiry();
}

void Controller::cameraDelete(int id)
{
    if (id < 0 || id >= gCamDeviceList.size())
        return;
    auto *fresh = new CamDevice(uint8_t(id));
    CamDevice *old = gCamDeviceList[id];
    // The fresh record becomes current whichever camera was current before.
    setCurrentCamera(fresh);
    gCamDeviceList[id] = fresh;
    // Queued deletion: a caller up the stack may still hold the old record.
    if (old)
        old->deleteLater();
    device_file_saveCamConfig();
}

void Controller::adjustStopTimerStart(int sec)
{
    adjustStopTimer->start(sec);
}

void Controller::camOsdWorkingStart(int sec)
{
    camOsdWorkingTimer->start(sec);
}

void Controller::device_file_saveStepCtrl()
{
    saveStepTimer->start(kSaveStepMs);
}

// One timeout saves both the camera and the system configuration through their signals.
void Controller::onSaveStepTimeout()
{
    saveStepTimer->stop();
    device_file_saveCamConfig();
    device_file_saveSysConfig();
}

void Controller::device_file_saveCamConfig()
{
    emit signal_file_sysCamConfigSave();
}

void Controller::device_file_saveSysConfig()
{
    emit signal_file_sysConfigSave();
}

void Controller::device_screenLightCtrl(int)
{
    // The argument is not kept; the value written is gSystemConfig.backlight read at timeout time.
    screenLightPending = true;
    QMetaObject::invokeMethod(this, "delayScreenDetailTimerStart", Qt::QueuedConnection);
}

void Controller::device_keyboardLightCtrl(int l)
{
    keyboardLightPending = true;
    // Example: 300 is stored as 255 and -5 as 0. Both light requests share one 500 ms debounce.
    keyboardLightLevel = std::clamp(l, 0, 255);
    QMetaObject::invokeMethod(this, "delayScreenDetailTimerStart", Qt::QueuedConnection);
}

void Controller::delayScreenDetailTimerStart()
{
    screenDetailTimer->start(kScreenDetailMs);
}

void Controller::onScreenDetailTimeout()
{
    screenDetailTimer->stop();
    keyboardLightPending = false;
    if (!screenLightPending)
        return;
    screenLightPending = false;
    // A sysfs attribute: written in place, no temporary file.
    QFile f(board::path(QStringLiteral("/sys/class/backlight/backlight/brightness")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcCtl) << "backlight:" << f.fileName() << f.errorString();
        return;
    }
    // Written as decimal text with a newline; a backlight of 128 writes "128\n". A failed open
    // drops this request, because the pending flag is already cleared.
    f.write(QByteArray::number(int(gSystemConfig.backlight)) + '\n');
}

void Controller::ctrl_netWorkInit()
{
    emit signal_deviceDhcp();
}

void Controller::slot_device_dhcpComplete()
{
    netWorkTimer->stop();
    emit signal_ctrlNetWorkComplete();
}

void Controller::slot_netWork_timeOut()
{
    netWorkTimer->stop();
}

void Controller::slot_devUpdateTimeout()
{
    devUpdateTimer->stop();
}

void Controller::netIPSetCtrl(QString ip)
{
    emit signal_ctrlNetSetIpAddress(ip);
}

void Controller::netGateSetCtrl(QString way)
{
    emit signal_ctrlNetSetGateWay(way);
}

void Controller::netMaskSetCtrl(QString mask)
{
    emit signal_ctrlNetMaskSetCtrl(mask);
}

namespace {
bool connectedToCamera()
{
    // The same test as the camera-operation gate: connected and with a current record.
    return gCurrenConnectStatus == CONNECT_CONNECTED && gCurrentCam;
}
}  // namespace

void Controller::slot_controller_startTrack(uint8_t id)
{
    if (connectedToCamera())
        emit signal_controller_track_start(id);
}

void Controller::slot_controller_stopTrack()
{
    if (connectedToCamera())
        emit signal_controller_track_stop();
}

void Controller::slot_controller_delTrack(uchar id)
{
    if (connectedToCamera())
        emit signal_controller_track_del(id);
}

void Controller::slot_controller_callTrack(uint8_t id)
{
    // A second call while a track is playing is refused. The playing state is set before the
    // signal is emitted and cleared when a connection completes.
    if (!connectedToCamera() || gTraceState == kTracePlaying)
        return;
    gTraceState = kTracePlaying;
    emit signal_controller_track_play(id);
}

void Controller::slot_controller_saveTrack()
{
    // Saving happens only while gTraceState is 1, the recording value.
    if (gTraceState == kTraceRecording)
        emit signal_controller_track_save();
}

void Controller::controller_MenuSelID(int a, int b, int c, int d, int touch)
{
    emit signal_controller_MenuSelID(a, b, c, d, touch);
}

void Controller::device_message_groupCamId(int num)
{
    emit signal_controllerToKeyboard_groupCamId(num);
}

void Controller::slot_fileCtrl_complete() {}

void Controller::device_file_init() { emit signal_flie_init(); }
void Controller::device_file_saveSysCalibrate() { emit signal_file_calibrateSave(); }
void Controller::device_file_saveCmdList() { emit signal_file_cmdListSave(); }
void Controller::device_file_sysReset() { emit signal_file_factoryReset(); }
void Controller::device_file_sysPreference() { emit signal_file_perferenceReset(); }
void Controller::device_ctrl_delCalibrateConf() { emit signal_file_delCalibrateConf(); }
void Controller::device_led_tallyPGMOut(uchar id, int state) { emit signal_ctrl_tallyPGM_out(id, state); }
void Controller::update_ctrl_fileTransfer(QTemporaryFile *file, QString name, int size)
{
    emit signal_file_updateFile(file, name, size);
}
void Controller::update_ctrl_fileCmd(int cmd) { emit signal_file_updateFlag(cmd); }
void Controller::device_activeIpStringReSet() { emit signal_ctrlActiveIpStringReSet(); }
void Controller::device_message_prompt(int a, int b, int c) { emit signal_ctrl_deviceMesChange(a, b, c); }
