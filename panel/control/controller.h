#pragma once
// The controller: stands between the operator (touch pages, knobs) and the
// camera protocol. Lives on the UI thread; owns the MCU link thread.

#include "camdevice.h"
#include "knobparams.h"
#include "protocoltype.h"
#include "ptzprotocol.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class knobPort;
class UpdateThread;
class QWidget;
class QLabel;
class QPushButton;
class QTemporaryFile;

// Controller toggles for cam_power and cam_flip; not per camera, not saved.
extern bool b_power_on;
extern bool b_flip;

class Controller : public QObject
{
    Q_OBJECT
public:
    explicit Controller(QObject *parent = nullptr);
    ~Controller() override;

    // --- members, in declaration order ---
    UpdateThread *updateThread = nullptr;  // software update worker, set up by the update code
    std::unique_ptr<QTimer> updateCheckTimer;  // 500 ms poll, no parent
    std::unique_ptr<QTimer> rebootTimer;       // no parent
    float panSpeedFactor = 0.1f;
    float tiltSpeedFactor = 0.1f;
    float zoomSpeedFactor = 0.1f;
    QThread *knobThread = nullptr;
    QWidget *updateWidget = nullptr;
    QLabel *updateLabel = nullptr;
    QPushButton *updateBackButton = nullptr;
    QTimer *searchTimer = nullptr;
    QTimer *connectWaitTimer = nullptr;
    QTimer *stateQueryTimer = nullptr;
    QTimer *netWorkTimer = nullptr;
    QTimer *saveStepTimer = nullptr;
    uint8_t lastAdjustCmd = 0;
    QTimer *adjustStopTimer = nullptr;
    QTimer *devUpdateTimer = nullptr;
    QTimer *connectRestoreTimer = nullptr;
    QTimer *screenDetailTimer = nullptr;
    bool screenLightPending = false;
    bool keyboardLightPending = false;
    int keyboardLightLevel = 0;
    QTimer *camOsdWorkingTimer = nullptr;
    int menuDepth = 0;
    QTimer *knobUp1Timer = nullptr;
    QTimer *knobDown1Timer = nullptr;
    QTimer *knobUp2Timer = nullptr;
    QTimer *knobDown2Timer = nullptr;

    // The MCU link object (lives on knobThread).
    knobPort *knob() const { return m_knob; }

    // --- core ---
    void camdeviceListInit();
    void setCurrentCamera(CamDevice *dev);
    void searchDevice(Protocol_Type pro);
    void connectDevice(int camID);
    void cam_inquiry_start();
    void cameraDelete(int id);
    void device_file_saveStepCtrl();
    void device_file_saveCamConfig();
    void device_file_saveSysConfig();
    void device_screenLightCtrl(int l);
    void device_keyboardLightCtrl(int l);
    void ctrl_netWorkInit();
    void netIPSetCtrl(QString ip);
    void netGateSetCtrl(QString way);
    void netMaskSetCtrl(QString mask);
    void controller_MenuSelID(int a, int b, int c, int d, int touch);
    void device_message_groupCamId(int num);

    // --- camera operations ---
    void cam_ctl_move(Move_Direction moveDirection);
    void cam_save_preset(uchar pos_id);
    void cam_clear_preset(uchar pos_id);
    void cam_call_preset(uchar pos_id);
    void cam_go_home();
    void cam_power();
    void cam_mute(int state);
    void cam_freeze(int state);
    void cam_flip();
    void cam_reverse(int state);
    void cam_enter_menu();
    void cam_call_menu();
    void cam_next_menu();
    void cam_back_menu(int flag = 0);
    void cam_reset();
    void cam_send_cmd(uchar cmdIndex);
    void cam_autoExposure(bool state, int flag = 0);
    void cam_autoFocus(bool state, int flag = 0);
    void cam_autoWhiteBalance(bool state, int flag = 0, int wbmode = 0);
    void cam_autoBlackBalance(bool state, int flag = 0);
    void cam_BLC(bool state, int flag = 0);
    void cam_onePushAutoFocus();
    void cam_onePushAWB();
    void cam_img_adjust(int _cmd, uchar step = 1);
    void cam_ctl_defaultset();
    void cam_resolutionset();
    void webcam_resolutionset(QString CamIP);
    void cam_baudrateset(int baudratenum);
    QString cam_getVideoStr();
    void dev_updateCmdList(uint8_t index);

    // Notifications without a subscriber in this program.
    void device_file_init();
    void device_file_saveSysCalibrate();
    void device_file_saveCmdList();
    void device_file_sysReset();
    void device_file_sysPreference();
    void device_ctrl_delCalibrateConf();
    void device_led_tallyPGMOut(uchar id, int state);
    void update_ctrl_fileTransfer(QTemporaryFile *file, QString name, int size);
    void update_ctrl_fileCmd(int cmd);
    void device_activeIpStringReSet();
    void device_message_prompt(int a, int b, int c);

    // Sends one command id through the protocol object (nothing without one).
    static void sendCmd(int cmd);

    // --- USB software, settings and MCU update (updatecontrol.cpp) ---
    void updatecreate();
    // Runs on the update worker.
    void up_Mcu(QString path);
    static uchar mcuCheckSum(uchar *data, int n);
    // Called on the UI thread before the update erases or replaces settings
    // files, so that no pending in-memory write brings old settings back.
    std::function<void()> settingsReleaseHook;
    // Runs settingsReleaseHook on the UI thread (waits for it from another thread).
    void releaseSettings();

signals:
    void signal_datasend(int buttonid);
    void signal_datasendmatrix(int buttonid, bool gainflag);
    void signal_pinsend(int pinleftnum, int pinrightnum);
    void signal_mcuRecVersion();
    void signal_UpdateMcuUartSend(char *buf, int length);
    void signal_mcuupdateComplete(bool result);

    void signal_SearchCompleted();
    void signal_DeviceDisconnected();
    void signal_controller_MenuSelID(int a, int b, int c, int d, int touch);
    void signal_controllerToKeyboard_groupCamId(int num);
    void signal_controller_track_stop();
    void signal_controller_track_save();
    void signal_controller_track_play(uint8_t id);
    void signal_controller_track_start(uint8_t id);
    void signal_controller_track_del(uchar id);
    void signal_deviceDhcp();
    void signal_ctrlNetWorkComplete();
    void signal_ctrlNetSetIpAddress(QString ip);
    void signal_ctrlNetSetGateWay(QString way);
    void signal_ctrlNetMaskSetCtrl(QString mask);
    void signal_file_sysCamConfigSave();
    void signal_file_sysConfigSave();

    void signal_flie_init();
    void signal_file_calibrateSave();
    void signal_file_cmdListSave();
    void signal_file_factoryReset();
    void signal_file_perferenceReset();
    void signal_file_delCalibrateConf();
    void signal_ctrl_tallyPGM_out(uchar id, int state);
    void signal_file_updateFile(QTemporaryFile *file, QString name, int size);
    void signal_file_updateFlag(int cmd);
    void signal_ctrlActiveIpStringReSet();
    void signal_ctrl_deviceMesChange(int a, int b, int c);

public slots:
    void slot_SearchCompleted();
    void connectWaitTimerStart(int sec);
    void devConnectStatueRestore(int t);
    void slot_ConnectCompleted();
    void slot_device_disConnect();
    void slot_CamStateQuiry();
    void adjustStopTimerStart(int sec);
    void slot_adjustStopTimeOut();
    void camOsdWorkingStart(int sec);
    void delayScreenDetailTimerStart();
    void slot_device_dhcpComplete();
    void slot_netWork_timeOut();
    void slot_devUpdateTimeout();
    void slot_controller_startTrack(uint8_t id);
    void slot_controller_stopTrack();
    void slot_controller_callTrack(uint8_t id);
    void slot_controller_delTrack(uchar id);
    void slot_controller_saveTrack();
    void slot_fileCtrl_complete();

    void system_VOREL_update();
    void slot_updatesuccess();
    void slot_updatefail();
    void slot_mcuupdateComplete(bool result);

    // Knob events from the MCU link (queued from its thread).
    void slot_knobup1(int step);
    void slot_knobdown1(int step);
    void slot_knobup2(int step);
    void slot_knobdown2(int step);
    void slot_knobenter1();
    void slot_knobenter2();

private:
    void onSaveStepTimeout();
    void onConnectRestoreTimeout();
    void onScreenDetailTimeout();

    // Knob handling (knobhandler.cpp).
    void knobTurn(int knobNo, bool up, int step, QTimer *settle);
    void knobPush(int knobNo);
    bool knobModalTurn(int knobNo, bool up, int step);
    void matrixTurn(int knobNo, bool up, int step);
    void digitalZoom(bool up, bool fromFavourite, const knob::CamClass &cls);
    void armSettle(QTimer *settle, knob::Sequence resend);
    void runSequence(const knob::Sequence &seq);

    // x2 send: the command, 50 ms processing events, the command again.
    static void sendTwice(int cmd);

    // Update machinery (updatecontrol.cpp).
    void setupUpdate();
    void teardownUpdate();
    void startSoftwareUpdate(const QString &packagePath);
    void importSettings(const QString &entry);
    void onRebootTimeout();
    // Waits for the MCU's acknowledgement of the last frame; false when the
    // transfer was ended (time-out) meanwhile.
    bool waitMcuAck();

    knobPort *m_knob = nullptr;
    int m_queryFailures = 0;
    // Set once a software update or settings import started; never cleared.
    bool m_updateLatched = false;
};
