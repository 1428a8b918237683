/*
 * Builds the camera sync sequence as a list of steps and plays it through callbacks supplied by
 * the caller. syncSteps picks commands from the model name, from whether the link is "ip", and
 * from the page's auto, flip and infrared flags, giving each step the pause d unless a step sets
 * its own. runSync walks the list in order. controllerActions binds the callbacks to the shared
 * controller and delay, and slot_sync sets the current camera's address from camidint before it
 * builds and runs the list.
 */
#include "syncsequence.h"

#include "controller.h"
#include "ctlcmd.h"
#include "globals.h"

namespace profiles {

namespace {
// True when v exactly equals any of the Latin-1 names; an empty list gives false.
bool isOneOf(const QString &v, std::initializer_list<const char *> list)
{
    for (const char *s : list)
        if (v == QLatin1String(s))
            return true;
    return false;
}
}  // namespace

std::vector<SyncStep> syncSteps(const QString &model, const QString &link, const settings::PageFlags &f,
                                int autowbmode, int d)
{
    using K = SyncStep::Kind;
    // For model "QX610e" on "485" with expautoflag set, zfautoflag clear and d = 50, the list has
    // 23 steps: focus and flip wait 100 ms, the last gain step waits 0 and every other step waits
    // 50.
    std::vector<SyncStep> s;
    auto cmd = [&s, d](int c) { s.push_back({K::Adjust, c, false, 0, d}); };
    const bool ip = link == QLatin1String("ip");

    if (isOneOf(model, {"QX610e", "QX610-18X", "QX620-18X"}) || (model == QLatin1String("Universal") && ip))
        cmd(CTL_SET_3F_0401);
    s.push_back({K::AutoWhiteBalance, -1, f.wbautoflag, autowbmode, d});
    cmd(model == QLatin1String("QX82*/92*") ? CTL_SATURATION_DIRECT_A1 : CTL_SATURATION_DIRECT);
    cmd(CTL_HUE_DIRECT);
    cmd(CTL_APERTURE_DIRECT);
    s.push_back({K::AutoExposure, -1, f.expautoflag, 0, d});
    cmd(CTL_IRIS_DIRECT);
    if (f.expautoflag) {
        cmd(CTL_EXPCOMP_ON);
        cmd(CTL_EXPCOMP_DIRECT);
        cmd(CTL_SET_2C);
    } else {
        cmd(CTL_SHUTTER_DIRECT);
        cmd(CTL_GAIN_DIRECT);
    }
    cmd(CTL_GAMMA);
    if ((model == QLatin1String("Universal") && link == QLatin1String("485")) || model == QLatin1String("QX71*")) {
        cmd(CTL_NR);
    } else if (model == QLatin1String("QX82*/92*")) {
        cmd(CTL_SET_A5);
        s.back().pauseMs = 100;
        cmd(CTL_NR_ALT);
    } else {
        cmd(ip ? CTL_NR_2D : CTL_NR_2D3D);
    }
    cmd(CTL_7E_0446_SET);
    cmd(CTL_7E_0445_SET);
    if (!f.zfautoflag)
        cmd(CTL_FOCUS_DIRECT);
    // s.back() is the focus step when focus is manual and CTL_7E_0445_SET otherwise, so either way
    // the step just before the zoom waits twice as long.
    s.back().pauseMs = 2 * d;  // the lens needs longer before the zoom
    cmd(CTL_ZOOM_DIRECT);
    s.push_back({K::AutoFocus, -1, f.zfautoflag, 0, d});
    cmd(f.vflipflag ? CTL_FLIP_ON : CTL_FLIP_OFF);
    s.back().pauseMs = 2 * d;
    cmd(f.hflipflag ? CTL_MIRROR_ON : CTL_MIRROR_OFF);
    cmd(f.autoinfflag ? CTL_51_ON : CTL_51_OFF);
    cmd(f.infflag ? CTL_ICR_ON : CTL_ICR_OFF);
    cmd(CTL_RGAIN_DIRECT);
    cmd(CTL_BGAIN_DIRECT);
    // The final step has no pause, so runSync ends without a trailing wait.
    s.back().pauseMs = 0;
    return s;
}

// Steps run strictly in list order. A step whose callback is empty is skipped, but its pause still
// applies when wait is set.
void runSync(const std::vector<SyncStep> &steps, const SyncActions &a)
{
    for (const SyncStep &st : steps) {
        switch (st.kind) {
        case SyncStep::Kind::Adjust:
            if (a.adjust)
                a.adjust(st.cmd);
            break;
        case SyncStep::Kind::AutoWhiteBalance:
            if (a.autoWhiteBalance)
                a.autoWhiteBalance(st.on, st.wbmode);
            break;
        case SyncStep::Kind::AutoExposure:
            if (a.autoExposure)
                a.autoExposure(st.on);
            break;
        case SyncStep::Kind::AutoFocus:
            if (a.autoFocus)
                a.autoFocus(st.on);
            break;
        }
        if (st.pauseMs > 0 && a.wait)
            a.wait(st.pauseMs);
    }
}

SyncActions controllerActions()
{
    SyncActions a;
    // Each callback checks gController when it is called, so a controller that is missing then
    // turns that step into a no-op.
    a.adjust = [](int cmd) {
        if (gController)
            gController->cam_img_adjust(cmd, 1);
    };
    a.autoWhiteBalance = [](bool on, int wbmode) {
        if (gController)
            gController->cam_autoWhiteBalance(on, 1, wbmode);
    };
    a.autoExposure = [](bool on) {
        if (gController)
            gController->cam_autoExposure(on, 1);
    };
    a.autoFocus = [](bool on) {
        if (gController)
            gController->cam_autoFocus(on, 1);
    };
    a.wait = [](int ms) { soft_global_delay(static_cast<uint16_t>(ms)); };
    return a;
}

void slot_sync(int ms, const QString &cammodel, const QString &viscatype, const settings::PageFlags &flags,
               int autowbmode, const SyncActions &actions)
{
    // The address comes from the global camidint, not from a parameter, and is set before any step
    // is built or sent.
    if (gCurrentCam)
        gCurrentCam->info.camAddr = static_cast<uint8_t>(camidint);
    runSync(syncSteps(cammodel, viscatype, flags, autowbmode, ms), actions);
}

int resolutionSettleMs(const QString &model)
{
    // Settle times are in milliseconds; any model not listed gets 0.
    if (isOneOf(model, {"QX60-MK", "Universal"}))
        return 10000;
    if (isOneOf(model, {"QX80*/9**", "QX81*/91*", "QX620-06X"}))
        return 4000;
    if (model == QLatin1String("QX71*"))
        return 2000;
    return 0;
}

}  // namespace profiles
