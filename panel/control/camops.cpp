// Camera operations of the controller: one operator intent to camera commands.
#include "controller.h"

#include "globals.h"

#include <QDebug>
#include <algorithm>

namespace {

// True only while the connection status is CONNECT_CONNECTED and a current camera record exists;
// movement, presets, power and the image toggles all require it.
bool gateConnected()
{
    return gCurrenConnectStatus == CONNECT_CONNECTED && gCurrentCam;
}

// Accepts exactly the three VISCA protocol values: plain, IP, and IP with sequence numbers.
bool gateVisca()
{
    const int p = gCurrentProtocol;
    return p == PROTOCOL_VISCA || p == PROTOCOL_VISCA_IP || p == PROTOCOL_VISCA_IP_SEQ;
}

// A numeric comparison, so it passes every protocol value greater than PROTOCOL_PELCO_P and
// depends on how the protocol constants are numbered.
bool gateViscaPlus()
{
    return gCurrentProtocol > PROTOCOL_PELCO_P;
}

// Applies the mode-switch convention to one flag: 0 store, 1 store and send,
// 2 invert and send. Returns whether to send.
bool applyModeFlag(bool &field, bool state, int flag)
{
    // Example: field true with flag 2 becomes false and returns true, whatever state is; flag 0
    // with state true stores true and returns false. Any other flag also stores state and sends
    // nothing.
    field = flag == 2 ? !field : state;
    return flag == 1 || flag == 2;
}

// Adds in double so that a negative delta on an unsigned T cannot wrap before clamping. Example: a
// value of 3 with delta -5 gives -2, which clamps to 0. An integral T truncates the result toward
// zero.
template <typename T>
T clampAdd(T value, double delta, double lo, double hi)
{
    return T(std::clamp(double(value) + delta, lo, hi));
}

}  // namespace

// Static, so it works without a Controller instance, and it silently drops the command while there
// is no protocol object.
void Controller::sendCmd(int cmd)
{
    if (gPtzProtocol)
        gPtzProtocol->ptzCtlCmd(cmd);
}

// Events run during the delay, so knob slots may change camera records between the two sends.
void Controller::sendTwice(int cmd)
{
    sendCmd(cmd);
    soft_global_delay(50);
    sendCmd(cmd);
}

// While the OSD menu is on, this queues a 5 s start of camOsdWorkingTimer on the event loop. A
// negative id from moveDirectionCommand means no command is sent.
void Controller::cam_ctl_move(Move_Direction moveDirection)
{
    if (!gateConnected())
        return;
    if (gSystemConfig.osdMenuOn)
        QMetaObject::invokeMethod(this, "camOsdWorkingStart", Qt::QueuedConnection, Q_ARG(int, 5000));
    const int cmd = moveDirectionCommand(moveDirection);
    if (cmd >= 0)
        sendCmd(cmd);
}

// Presets go through dedicated protocol calls rather than command ids, so they need both a
// connection and the protocol object.
void Controller::cam_save_preset(uchar pos_id)
{
    if (gateConnected() && gPtzProtocol)
        gPtzProtocol->ptzSavePreset(pos_id);
}

void Controller::cam_clear_preset(uchar pos_id)
{
    if (gateConnected() && gPtzProtocol)
        gPtzProtocol->ptzClearPreset(pos_id);
}

void Controller::cam_call_preset(uchar pos_id)
{
    if (gateConnected() && gPtzProtocol)
        gPtzProtocol->ptzCallPreset(pos_id);
}

// Only protocols numbered at or above PROTOCOL_VISCA get a home command.
void Controller::cam_go_home()
{
    if (gateConnected() && gCurrentProtocol >= PROTOCOL_VISCA)
        sendCmd(CTL_HOME);
}

// Toggles the shared b_power_on before sending, so the command follows the count of calls, not the
// camera's reported power. b_power_on starts true, so the first call sends CTL_POWER_OFF.
void Controller::cam_power()
{
    if (!gateConnected() || !gateVisca())
        return;
    b_power_on = !b_power_on;
    sendCmd(b_power_on ? CTL_POWER_ON : CTL_POWER_OFF);
}

// Any nonzero state selects the ON command; mute, freeze and mirror keep no local flag.
void Controller::cam_mute(int state)
{
    if (gateConnected() && gateVisca())
        sendCmd(state ? CTL_MUTE_ON : CTL_MUTE_OFF);
}

void Controller::cam_freeze(int state)
{
    if (gateConnected() && gateVisca())
        sendCmd(state ? CTL_FREEZE_ON : CTL_FREEZE_OFF);
}

void Controller::cam_flip()
{
    if (!gateConnected() || !gateVisca())
        return;
    // b_flip starts false, so the first call sends CTL_FLIP_ON.
    b_flip = !b_flip;
    sendCmd(b_flip ? CTL_FLIP_ON : CTL_FLIP_OFF);
}

void Controller::cam_reverse(int state)
{
    if (gateConnected() && gateVisca())
        sendCmd(state ? CTL_MIRROR_ON : CTL_MIRROR_OFF);
}

// There is no connection gate here. The model string is compared literally, so the '*' in "QX71*"
// must be present in cammodel.
void Controller::cam_enter_menu()
{
    if (!gateViscaPlus())
        return;
    const bool menuOn = cammodel == QLatin1String("QX71*") ||
                        (cammodel == QLatin1String("Universal") && viscatype == QLatin1String("485"));
    sendCmd(menuOn ? CTL_MENU_ON : CTL_MENU_ENTER);
}

// Always resets menuDepth, with no connection gate. On VISCA it reflects the current osdMenuOn
// setting without changing it; other protocols always get CTL_MENU_ON.
void Controller::cam_call_menu()
{
    menuDepth = 0;
    if (gateVisca())
        sendCmd(gSystemConfig.osdMenuOn ? CTL_MENU_ON : CTL_MENU_OFF);
    else
        sendCmd(CTL_MENU_ON);
}

// Sends the two extension commands 50 ms apart, then restarts the 5 s OSD timer. menuDepth keeps
// growing until cam_call_menu resets it.
void Controller::cam_next_menu()
{
    if (!gateConnected())
        return;
    sendCmd(CTL_MENU_EXT_0);
    soft_global_delay(50);
    sendCmd(CTL_MENU_EXT_1);
    QMetaObject::invokeMethod(this, "camOsdWorkingStart", Qt::QueuedConnection, Q_ARG(int, 5000));
    ++menuDepth;
}

void Controller::cam_back_menu(int)
{
    sendCmd(CTL_MENU_BACK);
}

// A viscatype of exactly "ip" selects the IP reset variant.
void Controller::cam_reset()
{
    if (gateVisca())
        sendCmd(viscatype == QLatin1String("ip") ? CTL_CAM_RESET_IP : CTL_CAM_RESET);
}

void Controller::cam_send_cmd(uchar cmdIndex)
{
    sendCmd(cmdIndex);
}

// The state poll calls this with flag 0, which only mirrors the camera's state into the record and
// sends nothing.
void Controller::cam_autoExposure(bool state, int flag)
{
    if (!gCurrentCam)
        return;
    bool &f = gCurrentCam->info.state.aeAuto;
    if (applyModeFlag(f, state, flag))
        sendTwice(f ? CTL_AE_AUTO : CTL_AE_MANUAL);
}

void Controller::cam_autoFocus(bool state, int flag)
{
    if (!gCurrentCam)
        return;
    bool &f = gCurrentCam->info.state.afAuto;
    if (applyModeFlag(f, state, flag))
        sendTwice(f ? CTL_FOCUS_AUTO : CTL_FOCUS_MANUAL);
}

void Controller::cam_autoWhiteBalance(bool state, int flag, int wbmode)
{
    if (!gCurrentCam)
        return;
    bool &f = gCurrentCam->info.state.awbAuto;
    // A flag of 0 or 3+ stores state and leaves without sending anything.
    if (!applyModeFlag(f, state, flag))
        return;
    if (!f) {
        sendCmd(CTL_WB_MANUAL);
        return;
    }
    // wbmode indexes this table, from 0 auto to 4 one-push. For example, (true, 1, 9) sets awbAuto
    // true but sends nothing. Manual is sent once; auto modes are sent twice.
    static const int modes[] = {CTL_WB_AUTO, CTL_WB_ATW, CTL_WB_INDOOR, CTL_WB_OUTDOOR, CTL_WB_ONE_PUSH};
    if (wbmode >= 0 && wbmode < int(std::size(modes)))
        sendTwice(modes[wbmode]);
}

void Controller::cam_autoBlackBalance(bool state, int flag)
{
    // Unlike the other mode switches, black balance is limited to VISCA protocols.
    if (!gateVisca() || !gCurrentCam)
        return;
    bool &f = gCurrentCam->info.state.abbAuto;
    if (applyModeFlag(f, state, flag))
        sendTwice(f ? CTL_ABB_ON : CTL_ABB_OFF);
}

void Controller::cam_BLC(bool state, int flag)
{
    if (!gCurrentCam)
        return;
    bool &f = gCurrentCam->info.state.blcOn;
    if (applyModeFlag(f, state, flag))
        sendCmd(f ? CTL_BLC_ON : CTL_BLC_OFF);
}

void Controller::cam_onePushAutoFocus()
{
    // Marks AF as manual before the one-push. Without a current record, the command is still sent.
    if (!gateVisca())
        return;
    if (gCurrentCam)
        gCurrentCam->info.state.afAuto = false;
    sendCmd(CTL_FOCUS_ONE_PUSH);
}

void Controller::cam_onePushAWB()
{
    if (!gateVisca())
        return;
    if (gCurrentCam)
        gCurrentCam->info.state.awbAuto = false;
    sendCmd(CTL_WB_ONE_PUSH);
}

void Controller::cam_img_adjust(int _cmd, uchar step)
{
    if (!gCurrentCam)
        return;
    CamDevice *cam = gCurrentCam;
    // Switches exposure to manual, which sends twice with a 50 ms wait, only when the record says
    // auto; otherwise no extra command is sent.
    auto aeOffFirst = [&] {
        if (cam->info.state.aeAuto)
            cam_autoExposure(false, 1);
        cam->info.state.aeAuto = false;
    };
    auto awbOffFirst = [&] {
        if (cam->info.state.awbAuto)
            cam_autoWhiteBalance(false, 1);
        cam->info.state.awbAuto = false;
    };
    bool send = true;
    // The off-switches above wait 50 ms processing events, and knob events may
    // change the record meanwhile: each rule reads the record after its waits.
    Cam_StateInfo *s = &cam->info.state;
    switch (_cmd) {
    case CTL_IRIS_UP:
        aeOffFirst();
        // An irisMax of 0 is treated as unset and becomes 20. Example: level 20 stays 20, while
        // level 5 becomes 6.
        if (s->irisMax == 0)
            s->irisMax = 20;
        s->irisLevel = std::min(s->irisLevel + 1, s->irisMax);
        break;
    case CTL_IRIS_DOWN:
        aeOffFirst();
        s->irisLevel = std::max(s->irisLevel - 1, s->irisMin);
        break;
    case CTL_RGAIN_UP:
    case CTL_RGAIN_DOWN:
        awbOffFirst();
        // The step applies only to the colour gains, clamped to 0..255. Example: rGain 250 up by
        // 10 gives 255.
        s->rGain = clampAdd(s->rGain, _cmd == CTL_RGAIN_UP ? step : -double(step), 0, 255);
        break;
    case CTL_BGAIN_UP:
    case CTL_BGAIN_DOWN:
        awbOffFirst();
        s->bGain = clampAdd(s->bGain, _cmd == CTL_BGAIN_UP ? step : -double(step), 0, 255);
        break;
    case CTL_SHUTTER_UP:
    case CTL_SHUTTER_DOWN:
        aeOffFirst();
        // Shutter (1..15) and gain (0..15) move by exactly 1 and ignore step.
        s->shutterLevel = clampAdd(s->shutterLevel, _cmd == CTL_SHUTTER_UP ? 1 : -1, 1, 15);
        break;
    case CTL_GAIN_UP:
    case CTL_GAIN_DOWN:
        aeOffFirst();
        s->gainLevel = clampAdd(s->gainLevel, _cmd == CTL_GAIN_UP ? 1 : -1, 0, 15);
        break;
    case CTL_SPEED_ADJ_UP:
    case CTL_SPEED_ADJ_DOWN:
        // Local setting only: it is saved but never sent, and later sets the focus stop delay.
        s->focusStepTime = clampAdd(s->focusStepTime, _cmd == CTL_SPEED_ADJ_UP ? 0.1 : -0.1, 0.1, 1.0);
        send = false;
        break;
    case CTL_PTZ_SPEED_UP:
    case CTL_PTZ_SPEED_DOWN:
        // Moves 0.05 per step, so step 3 changes ptzSpeed by 0.15 within 0.1..1.0. It is stored
        // and saved, never sent.
        s->ptzSpeed = clampAdd(s->ptzSpeed, (_cmd == CTL_PTZ_SPEED_UP ? 0.05 : -0.05) * step, 0.1, 1.0);
        send = false;
        break;
    case CTL_EXPCOMP_ON:
    case CTL_EXPCOMP_OFF:
        // Exposure compensation is accepted only while AE is auto; otherwise nothing is saved or
        // sent.
        if (!s->aeAuto)
            return;
        s->expCompOn = _cmd == CTL_EXPCOMP_ON;
        break;
    case CTL_FOCUS_FAR:
    case CTL_FOCUS_NEAR:
        // Unlike iris or gain, this sends focus-manual twice on every focus press, even when AF is
        // already manual.
        cam_autoFocus(false, 1);
        break;
    default:
        break;
    }
    lastAdjustCmd = uint8_t(_cmd);
    if (_cmd == CTL_FOCUS_FAR || _cmd == CTL_FOCUS_NEAR) {
        // The stop delay is focusStepTime × 500 ms: 0.3 gives 150 ms and 1.0 gives 500 ms. Each
        // press restarts the queued timer, so the stop follows the last press.
        const int ms = int(s->focusStepTime * 10 * 50);
        QMetaObject::invokeMethod(this, "adjustStopTimerStart", Qt::QueuedConnection, Q_ARG(int, ms));
    }
    // Every command that gets this far restarts the 200 ms save debounce, including unhandled
    // ones.
    device_file_saveStepCtrl();
    if (send)
        sendCmd(_cmd);
}

// The timer repeats, so it is stopped here. Clearing lastAdjustCmd makes a stray later timeout a
// no-op. The focus stop is still gated on the connection.
void Controller::slot_adjustStopTimeOut()
{
    adjustStopTimer->stop();
    if (lastAdjustCmd == CTL_FOCUS_FAR || lastAdjustCmd == CTL_FOCUS_NEAR)
        cam_ctl_move(MOVE_FOCUS_STOP);
    lastAdjustCmd = 0;
}

void Controller::cam_ctl_defaultset()
{
    // Nineteen commands are sent back to back without a gate or delay. In each group the
    // manual-mode switch comes before that group's direct values.
    static const int sequence[] = {
        CTL_WB_MANUAL,  CTL_SATURATION_DIRECT, CTL_HUE_DIRECT,    CTL_APERTURE_DIRECT, CTL_7E_0210_OFF,
        CTL_RGAIN_DIRECT, CTL_BGAIN_DIRECT,    CTL_AE_MANUAL,     CTL_IRIS_DIRECT,     CTL_SHUTTER_DIRECT,
        CTL_GAIN_DIRECT, CTL_GAMMA,            CTL_NR,            CTL_NR_2D3D,         CTL_7E_0446_SET,
        CTL_7E_0445_SET, CTL_FOCUS_MANUAL,     CTL_FOCUS_DIRECT,  CTL_ZOOM_DIRECT,
    };
    for (int cmd : sequence)
        sendCmd(cmd);
}

void Controller::cam_resolutionset()
{
    qDebug() << "cam_resolutionset";
    qDebug() << "gCurrentProtocol=" << int(gCurrentProtocol);
    // Only plain PROTOCOL_VISCA uses the register form; every other protocol gets the IP command.
    sendCmd(gCurrentProtocol == PROTOCOL_VISCA ? CTL_VIDEO_FORMAT_REG : CTL_VIDEO_FORMAT_IP);
}

void Controller::webcam_resolutionset(QString CamIP)
{
    if (gPtzProtocol)
        gPtzProtocol->visca_webip_ctl(CTL_VIDEO_FORMAT_IP, CamIP);
}

void Controller::cam_baudrateset(int baudratenum)
{
    baudratenumber = baudratenum;
    sendCmd(CTL_BAUDRATE_REG);
}

// Returns an empty string when not connected or when no protocol object exists.
QString Controller::cam_getVideoStr()
{
    if (!gateConnected() || !gPtzProtocol)
        return {};
    return gPtzProtocol->ptzGetVideoStr();
}

// An out-of-range index is ignored. Otherwise the text is parsed into bytes and rewritten as
// uppercase hex of those bytes, so the list and its text stay in step.
void Controller::dev_updateCmdList(uint8_t index)
{
    if (index >= kCustomCommandCount)
        return;
    gCustomCommandList[index] = customCommandBytes(cmdString[index]);
    cmdString[index] = QString::fromLatin1(gCustomCommandList[index].toHex().toUpper());
}
