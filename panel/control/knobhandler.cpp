// Knob handling: turns and pushes of the two knobs, on the UI thread.
#include "controller.h"

#include "globals.h"
#include "knobparams.h"
#include "uiglobals.h"

#include <QTimer>

using knob::CamClass;
using knob::Param;

namespace {

// Quiet time after the latest detent before armSettle's handler sends the turn's command sequence
// once more. Every detent restarts it.
constexpr int kSettleMs = 200;
// Interval handed to dzoomstoptime after each digital-zoom command.
constexpr int kDigitalZoomStopMs = 100;

// Clicked id of the given knob on a page. Menus without an entry, such as 4, give -1, which
// pageParam turns into Param::None. Example: menu 2, knob 2 reads exp2clickedid.
int selectionFor(int menu, int knobNo)
{
    struct Sel {
        int menu;
        int *k1;
        int *k2;
    };
    const Sel sels[] = {{1, &wb1clickedid, &wb2clickedid},   {2, &exp1clickedid, &exp2clickedid},
                        {3, &zf1clickedid, &zf2clickedid},   {5, &adv1clickedid, &adv2clickedid},
                        {6, &fav1clickedid, &fav2clickedid}};
    for (const Sel &s : sels)
        if (s.menu == menu)
            return *(knobNo == 1 ? s.k1 : s.k2);
    return -1;
}

// Turns the current page, its selection, pedflag and the knob's favourite list into the parameter
// the knob carries right now.
knob::Pick currentPick(int knobNo)
{
    return knob::pageParam(menuid1, knobNo, selectionFor(menuid1, knobNo), pedflag,
                           knobNo == 1 ? fav1ids : fav2ids);
}

}  // namespace

// Each turn slot passes its own direction timer, so the up and down settles of one knob are armed
// independently.
void Controller::slot_knobup1(int step) { knobTurn(1, true, step, knobUp1Timer); }
void Controller::slot_knobdown1(int step) { knobTurn(1, false, step, knobDown1Timer); }
void Controller::slot_knobup2(int step) { knobTurn(2, true, step, knobUp2Timer); }
void Controller::slot_knobdown2(int step) { knobTurn(2, false, step, knobDown2Timer); }
void Controller::slot_knobenter1() { knobPush(1); }
void Controller::slot_knobenter2() { knobPush(2); }

// Runs the steps in order on the UI thread. Delay blocks in soft_global_delay, so a Red or Blue
// turn stalls here 200 ms before its gain command.
void Controller::runSequence(const knob::Sequence &seq)
{
    for (const knob::Step &s : seq) {
        switch (s.kind) {
        case knob::Step::Cmd: cam_img_adjust(s.arg, 1); break;
        case knob::Step::WbOff: cam_autoWhiteBalance(false, 1); break;
        case knob::Step::Delay: soft_global_delay(uint16_t(s.arg)); break;
        }
    }
}

void Controller::armSettle(QTimer *settle, knob::Sequence resend)
{
    // One handler at a time: a detent that ran inside an earlier one's wait may
    // have connected its own already.
    disconnect(settle, &QTimer::timeout, nullptr, nullptr);
    // Captures the sequence by value, so the resend repeats this detent's commands even if the
    // state moves later. Stopping in the handler makes the resend happen once.
    connect(settle, &QTimer::timeout, this, [this, settle, resend] {
        settle->stop();
        runSequence(resend);
    });
    settle->start(kSettleMs);
}

// Order: modal states consume the turn first, then menu 4 sends navigation keys, then the page
// parameter's field moves and its commands are sent. Example: Zoom step 327 with step 2 moves 654
// towards the bound.
void Controller::knobTurn(int knobNo, bool up, int step, QTimer *settle)
{
    if (poweroffflag)
        return;
    // Drops the previous detent's handler so its sequence is not resent while turning continues.
    // The early returns below leave the timer with no handler.
    settle->stop();
    settle->start(kSettleMs);
    disconnect(settle, &QTimer::timeout, nullptr, nullptr);

    if (knobModalTurn(knobNo, up, step))
        return;

    const CamClass cls = CamClass::current();
    if (menuid1 == 4) {
        const int cmd = knob::menuKey(knobNo, up, cls);
        if (cmd >= 0)
            sendCmd(cmd);
        return;
    }
    const knob::Pick pick = currentPick(knobNo);
    const Param p = knob::resolve(pick.param, cls);
    if (p == Param::None)
        return;
    // Digital zoom has no state field. pick.zfPage is passed negated, so a switch-on happens only
    // when the choice came from outside the Z/F page.
    if (p == Param::DigZoom) {
        digitalZoom(up, !pick.zfPage, cls);
        return;
    }
    const knob::ParamSpec *ps = knob::paramSpec(p);
    if (!ps || !gCurrentCam)
        return;
    Cam_StateInfo &st = gCurrentCam->info.state;
    // step counts detents in this event and scales the table step.
    const double delta = knob::pick(ps->step, cls) * step;
    ps->set(st, knob::moveTowardsBound(ps->get(st), delta, up, knob::pick(ps->lo, cls),
                                         knob::pick(ps->hi, cls)));
    // A new iris index changes the diameter used for irisLevel.
    if (p == Param::Iris)
        knob::irisRecompute(st, cls);
    emit signal_datasend(ps->readout);

    // Swapping applies only on the Z/F page and only for the axis whose reverse flag is set.
    const bool swapAxes =
        pick.zfPage && ((p == Param::Tilt && tiltreverseflag) || (p == Param::Pan && panreverseflag));
    // Built from the value after the move, sent now, then sent again by the settle timer once
    // turning stops.
    const knob::Sequence seq = knob::turnSequence(p, up, cls, ps->get(st), swapAxes);
    runSequence(seq);
    armSettle(settle, seq);
}

// On a QX620-06X or a Universal on 485, a zoom chosen from outside the Z/F page first switches
// digital zoom on and waits 200 ms.
void Controller::digitalZoom(bool up, bool fromFavourite, const CamClass &cls)
{
    if (fromFavourite && (cls.model == QLatin1String("QX620-06X") ||
                          (cls.model == QLatin1String("Universal") && cls.rs485))) {
        cam_img_adjust(CTL_DZOOM_ON, 1);
        soft_global_delay(200);
    }
    const knob::ParamSpec *ps = knob::paramSpec(Param::DigZoom);
    cam_img_adjust(int(knob::pick(up ? ps->cmdUp : ps->cmdDown, cls)), 1);
    // Each command restarts dzoomstoptime, so it fires 100 ms after the latest detent.
    if (dzoomstoptime)
        dzoomstoptime->start(kDigitalZoomStopMs);
}

// A push resets the page parameter to its table default. On the network page, knob 2 toggles
// editing when DHCP is off. Other modal states and menu 4 ignore pushes. Parameters with an empty
// reset do nothing.
void Controller::knobPush(int knobNo)
{
    if (poweroffflag)
        return;
    if (networksetflag) {
        if (knobNo == 2 && !gSystemConfig.dhcpEnable) {
            networksetting = !networksetting;
            emit signal_datasend(59);
        }
        return;
    }
    if (setlockpinflag || matrixflag || campresetflag || savefileflag)
        return;
    if (menuid1 == 4 || !gCurrentCam)
        return;
    const CamClass cls = CamClass::current();
    const Param p = knob::resolve(currentPick(knobNo).param, cls);
    const knob::ParamSpec *ps = knob::paramSpec(p);
    if (!ps || ps->reset.empty() || !ps->set)
        return;
    ps->set(gCurrentCam->info.state, knob::pick(ps->reset, cls));
    emit signal_datasend(ps->readout);
    // pushSequence sends the reset command twice.
    runSequence(knob::pushSequence(p, cls));
}

// Returns true when a modal state consumed the turn. delta is the signed detent count.
bool Controller::knobModalTurn(int knobNo, bool up, int step)
{
    const int delta = up ? step : -step;
    if (networksetflag) {
        if (gSystemConfig.dhcpEnable)
            return true;
        struct Field {
            std::array<uint8_t, 4> *octets;
            int *position;
            int readout;
        };
        // Indexed by networkfocus - 1. Each entry ties an address's octets to its cursor position
        // and readout id.
        const Field fields[] = {{&gSystemConfig.ipAddr, &ipposition, 55},
                                {&gSystemConfig.netMask, &netmaskposition, 56},
                                {&gSystemConfig.gateWay, &gatewayposition, 57}};
        const bool focusValid = networkfocus >= 1 && networkfocus <= 3;
        if (knobNo == 1) {
            if (!networksetting || !focusValid)
                return true;
            const Field &f = fields[networkfocus - 1];
            if (*f.position < 1 || *f.position > 4)
                return true;
            uint8_t &octet = (*f.octets)[size_t(*f.position - 1)];
            // Octets wrap modulo 256: 255 + 1 gives 0, and 0 - 1 gives 255.
            octet = uint8_t((octet + delta) & 0xFF);
            emit signal_datasend(f.readout);
        } else if (!networksetting) {
            // While not editing, knob 2 moves focus among the three addresses, wrapping 3 to 1.
            networkfocus = knob::wrapToOpposite(networkfocus, delta, 1, 3);
            emit signal_datasend(58);
        } else if (focusValid) {
            // While editing, knob 2 moves the cursor across the four octets and knob 1 changes the
            // octet under it.
            const Field &f = fields[networkfocus - 1];
            *f.position = knob::wrapToOpposite(*f.position, delta, 1, 4);
            emit signal_datasend(f.readout);
        }
        return true;
    }
    if (setlockpinflag) {
        int &v = knobNo == 1 ? pinleftnum : pinrightnum;
        // Each PIN half ranges -1 to 99 and wraps, so 99 + 1 gives -1.
        v = knob::wrapToOpposite(v, delta, -1, 99);
        emit signal_pinsend(pinleftnum, pinrightnum);
        return true;
    }
    if (matrixflag) {
        matrixTurn(knobNo, up, step);
        return true;
    }
    if (campresetflag) {
        if (knobNo == 1) {
            // RCPidint clamps from -26 to 999 and stops at the bounds.
            RCPidint = knob::clampTowards(RCPidint, step, up, -26, 999);
            emit signal_datasend(46);
        } else if (viscatype == QLatin1String("485")) {
            const int last = unchoosedrs485camidlist.size() - 1;
            // Entry 0 is a placeholder: with no free address there is nothing to choose.
            if (last >= 1) {
                // camidnum is an index into the free-address list, clamped to 1 to last. camidint
                // takes the address stored there.
                camidnum = knob::clampTowards(camidnum, step, up, 1, last);
                camidint = unchoosedrs485camidlist[camidnum];
            }
            emit signal_datasend(47);
        } else {
            // Cameras not on 485 choose an id directly, from 1 to 100.
            camidint = knob::clampTowards(camidint, step, up, 1, 100);
            emit signal_datasend(47);
        }
        return true;
    }
    if (savefileflag) {
        if (knobNo == 1) {
            // File slot wraps 0 to 35. The cursor clamps from 0 to the line length, and a negative
            // length counts as 0.
            savefilenum = knob::wrapToOpposite(savefilenum, delta, 0, 35);
            emit signal_datasend(50);
        } else {
            savefilepositon = knob::clampTowards(savefilepositon, step, up, 0, std::max(0, savefilelinelength));
            emit signal_datasend(51);
        }
        return true;
    }
    return false;
}

// Colour 7 runs the full Red/Blue turn sequence. The other colours send a single matrix gain or
// hue command. The raw step serves as delta, so each detent moves one unit.
void Controller::matrixTurn(int knobNo, bool up, int step)
{
    if (!gCurrentCam)
        return;
    Cam_StateInfo &st = gCurrentCam->info.state;
    knob::MatrixAxis axis;
    if (!knob::matrixAxis(st.matrixColour, knobNo, &axis))
        return;
    axis.set(st, knob::moveTowardsBound(axis.get(st), step, up, axis.lo, axis.hi));
    emit signal_datasendmatrix(axis.readout, axis.isGain);
    if (axis.gainParam != Param::None)
        runSequence(knob::turnSequence(axis.gainParam, up, CamClass::current(), axis.get(st)));
    else
        cam_img_adjust(axis.isGain ? CTL_MATRIX_GAIN : CTL_MATRIX_HUE, 1);
}
