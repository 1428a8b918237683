#pragma once
// Knob parameters as data: for every function a knob can carry, its state
// field, step, bounds, push default and command sequence, each given as an
// ordered list of rules on the camera model and link (first match wins).

#include "camdevice.h"

#include <QString>
#include <vector>

namespace knob {

// The current camera's class, taken from cammodel and viscatype at each event.
struct CamClass {
    QString model;
    bool ip = false;     // link "ip"
    bool rs485 = false;  // link "485"
    static CamClass current();
};

enum class Link { Any, Ip, Rs485, NotIp };

struct Rule {
    const char *model;  // nullptr: any model
    Link link;
    double value;
    bool matches(const CamClass &c) const;
};
using Rules = std::vector<Rule>;

// First matching rule's value; fallback when none matches.
double pick(const Rules &rules, const CamClass &c, double fallback = 0);

enum class Param {
    None,
    Red,
    Blue,
    RedPed,
    BluePed,
    Saturation,
    Hue,
    Shutter,
    Gain,
    AeOffset,
    Gamma,
    Pedestal,
    WhiteClip,
    Detail,
    Nr,  // resolved to one of the three below by the model and link
    NrLevel,
    NrMode,
    Nr2d3d,
    Zoom,
    Focus,
    Pan,
    Tilt,
    DigZoom,
    Iris,
    AgcMax,
};

struct ParamSpec {
    Param id;
    int readout;  // button id whose value is redrawn
    Rules step, lo, hi;
    Rules reset;  // push default; empty: a push does nothing
    Rules cmdUp, cmdDown;
    double (*get)(const Cam_StateInfo &);
    void (*set)(Cam_StateInfo &, double);
};

// Table entry of a parameter (Param::Nr resolved first by resolve()).
const ParamSpec *paramSpec(Param p);
// Turns Param::Nr into the NR group of the camera; other values unchanged.
Param resolve(Param p, const CamClass &c);

// Favourite function id (191..207) to parameter; None for anything else.
Param favouriteParam(int favId);

// One detent rule: move by step * detents towards the bound of the direction
// of travel; only that bound is tested, and the value stops on it.
double moveTowardsBound(double value, double delta, bool up, double lo, double hi);

// One entry of a command sequence.
struct Step {
    enum Kind { Cmd, WbOff, Delay } kind;
    int arg;  // command id or milliseconds
};
using Sequence = std::vector<Step>;

// Commands of one turn, for the value the field holds after it. swapAxes: the
// Z/F page's reverse rule for Pan/Tilt.
Sequence turnSequence(Param p, bool up, const CamClass &c, double newValue, bool swapAxes = false);
// Commands of a push (reset): the turn sequence twice, except red/blue gain.
Sequence pushSequence(Param p, const CamClass &c);

// Iris: the diameter table in use and irisLevel = focusPosition / diameter.
void irisRecompute(Cam_StateInfo &s, const CamClass &c);

// What a knob carries on a page.
struct Pick {
    Param param = Param::None;
    bool zfPage = false;  // chosen on the Z/F page (reverse rule, digital zoom without switch-on)
};
// menu: menuid1; knob 1 or 2; selection: the page's clicked id; favs: fav1ids/fav2ids.
Pick pageParam(int menu, int knobNo, int selection, bool ped, const QList<int> &favs);

// OSD page menu keys; -1 when none.
int menuKey(int knobNo, bool up, const CamClass &c);

// Colour matrix page: field of the axis in matrixColour for a knob.
struct MatrixAxis {
    int readout;
    bool isGain;  // knob 1: gain, knob 2: hue (or blue gain for colour 7)
    Param gainParam;  // Red/Blue for colour 7, else None
    double lo, hi;
    double (*get)(const Cam_StateInfo &);
    void (*set)(Cam_StateInfo &, double);
};
// False when matrixColour names no axis.
bool matrixAxis(int matrixColour, int knobNo, MatrixAxis *out);

// Modal value rules.
// Wraps to the opposite bound when the value passes one (up past hi gives lo).
int wrapToOpposite(int value, int delta, int lo, int hi);
// Clamps like moveTowardsBound, for integers.
int clampTowards(int value, int delta, bool up, int lo, int hi);

}  // namespace knob
