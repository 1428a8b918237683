#pragma once
// The commands that bring a camera in line with the panel's page state
// ("sync"), as data: which commands, in which order, and how long to wait after
// each. Running them goes through SyncActions so the order and spacing can be
// checked without a camera.

#include "pagestate.h"

#include <QString>
#include <functional>
#include <vector>

namespace profiles {

struct SyncStep {
    enum class Kind { Adjust, AutoWhiteBalance, AutoExposure, AutoFocus };
    Kind kind = Kind::Adjust;
    int cmd = -1;      // CtlCmd for Adjust
    bool on = false;   // the mode for the Auto* kinds
    int wbmode = 0;    // AutoWhiteBalance only
    int pauseMs = 0;   // wait after this step
    bool operator==(const SyncStep &o) const
    {
        return kind == o.kind && cmd == o.cmd && on == o.on && wbmode == o.wbmode && pauseMs == o.pauseMs;
    }
};

// The steps for a camera of model `cammodel` on link `viscatype` ("485"/"ip"),
// d milliseconds between commands.
std::vector<SyncStep> syncSteps(const QString &cammodel, const QString &viscatype, const settings::PageFlags &flags,
                                int autowbmode, int d);

struct SyncActions {
    std::function<void(int cmd)> adjust;                     // cam_img_adjust(cmd, 1)
    std::function<void(bool on, int wbmode)> autoWhiteBalance;  // cam_autoWhiteBalance(on, 1, wbmode)
    std::function<void(bool on)> autoExposure;               // cam_autoExposure(on, 1)
    std::function<void(bool on)> autoFocus;                  // cam_autoFocus(on, 1)
    std::function<void(int ms)> wait;                        // soft_global_delay
};
void runSync(const std::vector<SyncStep> &steps, const SyncActions &actions);

// The same actions on the shared controller (gController); the current camera
// record's address becomes `camAddress` first.
SyncActions controllerActions();

// slot_sync(ms): address the current camera as camidint and send the sequence.
void slot_sync(int ms, const QString &cammodel, const QString &viscatype, const settings::PageFlags &flags,
               int autowbmode, const SyncActions &actions = controllerActions());

// Wait after the resolution command before an RS-485 sync after a profile load.
int resolutionSettleMs(const QString &cammodel);

}  // namespace profiles
