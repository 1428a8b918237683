// Camera mode buttons: white balance, exposure, focus, digital zoom, the
// on-screen menu, flips, infrared, baud rate and the network page's DHCP.
#include "buttonactions.h"
#include "camcommand.h"

#include "ctlcmd.h"
#include "globals.h"
#include "mainwindow.h"
#include "networkpage.h"
#include "uiglobals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif
#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif

#include <QAbstractButton>
#include <QPushButton>
#include <QTimer>

using namespace pagemodel;

namespace {

// Calls f with the global controller only when the control part is built in and a controller
// exists; otherwise nothing is sent, while the callers' flag changes still take effect.
template <typename F>
void withController(F &&f)
{
#ifdef HAVE_VOREL_PANEL_CONTROL
    if (gController)
        f(gController);
#else
    Q_UNUSED(f);
#endif
}

// Sets selection to -1 (no row chosen) when it equals any listed value; e.g. selection 2 with {1,
// 2} becomes -1, while 3 is kept.
void clearIf(int &selection, std::initializer_list<int> values)
{
    for (int v : values) {
        if (selection == v)
            selection = -1;
    }
}

// Fav knob selection (1-based position) of favourite `fav`, or 0 when it is not on that knob.
bool favSelected(const QList<int> &favs, int selection, std::initializer_list<int> ids)
{
    // The knob selection is a 1-based position into favs, so selection 0 or one past the list
    // reads -1 and matches none of the ids.
    const int f = favs.value(selection - 1, -1);
    for (int id : ids) {
        if (f == id)
            return true;
    }
    return false;
}

}  // namespace

bool ButtonActions::cameraAction(int id)
{
    ModeFlags &f = w->flags;
    // True when id is a camera-mode button handled here; false sends it back to the window's
    // navigation.
    switch (id) {
    case 10:
        f.wbautoflag = false;
        f.wbmanuflag = true;
        withController([](Controller *c) { c->cam_autoWhiteBalance(false, 1, 0); });
        return true;
    // Ids 103 to 106 select auto white balance mode 0 to 3 (e.g. 105 gives mode 2), kept in
    // autowbmode and sent to the camera; a white balance knob resting on row 0 is deselected.
    case 103:
    case 104:
    case 105:
    case 106:
        f.wbmanuflag = false;
        f.wbautoflag = true;
        if (wb1clickedid == 0)
            wb1clickedid = -1;
        if (wb2clickedid == 0)
            wb2clickedid = -1;
        w->autowbmode = id - 103;
        withController([id](Controller *c) { c->cam_autoWhiteBalance(true, 1, id - 103); });
        return true;
    case 23:
        // From another page the first press forces auto exposure on and opens the exposure page;
        // on that page each press toggles it.
        if (w->shownPage != ExpPage) {
            f.expautoflag = true;
            w->menuButton(ExpPage)->click();
        } else {
            f.expautoflag = !f.expautoflag;
        }
        if (f.expautoflag) {
            // Turning auto on deselects row 1 of knob 1, rows 1 and 2 of knob 2 and any favourite
            // knob sitting on 193, 194 or 206; turning it off deselects rows 4 and 5 and
            // favourites 195 and 207.
            clearIf(exp1clickedid, {1});
            clearIf(exp2clickedid, {1, 2});
            if (favSelected(fav1ids, fav1clickedid, {193, 194, 206}))
                fav1clickedid = -1;
            if (favSelected(fav2ids, fav2clickedid, {193, 194, 206}))
                fav2clickedid = -1;
            // The camera wants the mode switch settled before the offset is enabled.
            withController([this](Controller *c) {
                c->cam_autoExposure(true, 1);
                w->delay(500);
                c->cam_img_adjust(CTL_EXPCOMP_ON, 1);
            });
        } else {
            clearIf(exp1clickedid, {4});
            clearIf(exp2clickedid, {5});
            if (favSelected(fav1ids, fav1clickedid, {195, 207}))
                fav1clickedid = -1;
            if (favSelected(fav2ids, fav2clickedid, {195, 207}))
                fav2clickedid = -1;
            withController([](Controller *c) { c->cam_autoExposure(false, 1); });
        }
        return true;
    case 46:
        f.zfautoflag = !f.zfautoflag;
        if (f.zfautoflag)
            clearIf(zf1clickedid, {1});
        withController([&f](Controller *c) { c->cam_autoFocus(f.zfautoflag, 1); });
        return true;
    case 141:
    case 142:
        // 141 and 142 send two different digital zoom commands; the stop timer, when present, is
        // started with 100 ms.
        sendImageAdjust(id == 141 ? CTL_DZOOM_31 : CTL_DZOOM_21);
        if (dzoomstoptime)
            dzoomstoptime->start(100);
        return true;
    case 143:
        sendImageAdjust(CTL_DZOOM_10);
        return true;
    case 145:
        // The digital zoom flag flips only when knob 2 of zoom/focus is on row 3 or the zoom is
        // off; otherwise it stays on and the ON command is sent again.
        if (zf2clickedid == 3 || !f.dzoomflag)
            f.dzoomflag = !f.dzoomflag;
        sendImageAdjust(f.dzoomflag ? CTL_DZOOM_ON : CTL_DZOOM_OFF);
        return true;
    case 127:
        tiltreverseflag = !tiltreverseflag;
        return true;
    case 133:
        panreverseflag = !panreverseflag;
        return true;
    case 50:
        f.osdonflag = !f.osdonflag;
        // The OSD state is mirrored into the system configuration as 1 or 0 before the menu call
        // goes out.
        gSystemConfig.osdMenuOn = f.osdonflag ? 1 : 0;
        withController([](Controller *c) { c->cam_call_menu(); });
        return true;
    case 51:
        withController([](Controller *c) { c->cam_enter_menu(); });
        return true;
    case 60:
        withController([](Controller *c) { c->cam_back_menu(0); });
        return true;
    case 52:
        f.vflipflag = !f.vflipflag;
        sendImageAdjust(f.vflipflag ? CTL_FLIP_ON : CTL_FLIP_OFF);
        return true;
    case 53:
        f.hflipflag = !f.hflipflag;
        sendImageAdjust(f.hflipflag ? CTL_MIRROR_ON : CTL_MIRROR_OFF);
        return true;
    case 54:
        f.infflag = !f.infflag;
        sendImageAdjust(f.infflag ? CTL_ICR_ON : CTL_ICR_OFF);
        return true;
    case 55:
        f.autoinfflag = !f.autoinfflag;
        sendImageAdjust(f.autoinfflag ? CTL_51_ON : CTL_51_OFF);
        // Switching automatic infrared on clears the manual infrared flag; switching it off leaves
        // that flag as it was.
        if (f.autoinfflag)
            f.infflag = false;
        return true;
    case 58:
        sendImageAdjust(CTL_PRESET_SAVE_127);
        return true;
    case 112:
        w->showPage(BaudRatePage);
        // On the first opening of the baud rate page the 115 button is clicked, which sends 9600.
        if (w->baudFirstOpen) {
            w->baudFirstOpen = false;
            w->pageButton(115)->click();
        }
        return true;
    case 114:
    case 115:
    case 116:
    case 117:
    case 118: {
        // Indexed by id - 114: 114 gives 4800, 116 gives 19200, 118 gives 115200.
        static constexpr unsigned int kRates[] = {4800, 9600, 19200, 38400, 115200};
#ifdef HAVE_VOREL_PANEL_PROTOCOL
        if (gPtzProtocol)
            emit gPtzProtocol->signal_setbaudrate(kRates[id - 114]);
#endif
        return true;
    }
    case 220:
        if (w->networkPage)
            w->networkPage->modeButtonClicked();
        return true;
    // Unknown ids are not consumed here.
    default:
        return false;
    }
}
