/*
 * Provides the data and helpers that knobhandler.cpp uses to turn a knob event into a state change
 * and camera commands. Each parameter's step, bounds, push default and commands are Rules lists
 * that pick() resolves against a CamClass built from cammodel and viscatype. A turn runs
 * pageParam, then resolve, paramSpec, moveTowardsBound and turnSequence, and a push uses
 * pushSequence instead. The tables are function-local statics, built on first use and returned by
 * reference, so the ParamSpec pointers handed out stay valid for the program's life.
 */
#include "knobparams.h"

#include "ctlcmd.h"
#include "globals.h"

#include <cmath>
#include <type_traits>

namespace knob {

namespace {

// Rule::matches compares these strings whole and exactly against cammodel, so characters such as
// '*' and '/' are matched literally and are not patterns.
constexpr const char *QX71 = "QX71*";
constexpr const char *QX82 = "QX82*/92*";
constexpr const char *QX620_06X = "QX620-06X";
constexpr const char *QX610_18X = "QX610-18X";
constexpr const char *QX620_18X = "QX620-18X";
constexpr const char *QX610E = "QX610e";
constexpr const char *UNIVERSAL = "Universal";

constexpr Link Any = Link::Any;
constexpr Link Ip = Link::Ip;
constexpr Link R485 = Link::Rs485;
constexpr Link NotIp = Link::NotIp;

// A list with one rule that matches every camera, for values that never vary by model or link.
Rules all(double v) { return {{nullptr, Any, v}}; }

// Reads one state field through a pointer-to-member and widens it to double, so the table can hold
// a plain function pointer for each field.
template <auto Member>
double getField(const Cam_StateInfo &s)
{
    return double(s.*Member);
}

// Integer fields are rounded with lround, which rounds halves away from zero (2.5 becomes 3).
// Floating-point fields take the value as it is.
template <auto Member>
void setField(Cam_StateInfo &s, double v)
{
    using T = std::remove_reference_t<decltype(s.*Member)>;
    if constexpr (std::is_floating_point_v<T>)
        s.*Member = T(v);
    else
        s.*Member = T(std::lround(v));
}

// Writes one level to both NR fields. The Nr2d3d getter reads only nr2dLevel, so the two fields
// stay equal only while this setter is the one that changes them.
void setNr2d3d(Cam_StateInfo &s, double v)
{
    s.nr2dLevel = s.nr3dLevel = uint8_t(std::lround(v));
}

// Models whose iris, focus and zoom follow the IP lens tables.
Rules ipLens(double v)
{
    return {{QX610_18X, Any, v}, {QX620_18X, Any, v}, {UNIVERSAL, Ip, v}};
}

// Takes a by value and appends b, so a's rules are tried first. Example: Focus step on a QX610-18X
// matches ipLens(13) before all(550).
Rules concat(Rules a, const Rules &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each entry lists id, readout, step, lo, hi, reset, cmdUp, cmdDown, get and set. Rule order
// decides the result. Example for Gain hi on a QX620-06X over IP: it is not Universal or QX71, so
// the IP rule matches first and gives 15, and the 238 rule is never reached. Pan and Tilt have an
// empty reset, so a push does nothing for them. DigZoom has no getter or setter.
const std::vector<ParamSpec> &table()
{
    static const std::vector<ParamSpec> t = {
        {Param::Red, 21, all(1), all(0), {{QX82, Any, 255}, {nullptr, Ip, 128}, {nullptr, Any, 255}}, all(110),
         all(CTL_RGAIN_DIRECT), all(CTL_RGAIN_DIRECT), getField<&Cam_StateInfo::rGain>, setField<&Cam_StateInfo::rGain>},
        {Param::Blue, 22, all(1), all(0), {{QX82, Any, 255}, {nullptr, Ip, 128}, {nullptr, Any, 255}}, all(110),
         all(CTL_BGAIN_DIRECT), all(CTL_BGAIN_DIRECT), getField<&Cam_StateInfo::bGain>, setField<&Cam_StateInfo::bGain>},
        {Param::RedPed, 21, all(1), all(-31), all(31), all(0), all(CTL_7E_0146_SET), all(CTL_7E_0146_SET),
         getField<&Cam_StateInfo::value7E0146>, setField<&Cam_StateInfo::value7E0146>},
        {Param::BluePed, 22, all(1), all(-31), all(31), all(0), all(CTL_7E_0145_SET), all(CTL_7E_0145_SET),
         getField<&Cam_StateInfo::value7E0145>, setField<&Cam_StateInfo::value7E0145>},
        {Param::Saturation, 14, all(1), all(0), {{nullptr, Ip, 15}, {QX71, Any, 20}, {nullptr, Any, 14}},
         {{nullptr, Ip, 7}, {QX71, Any, 7}, {UNIVERSAL, Any, 7}, {nullptr, Any, 3}},
         {{QX82, Any, CTL_SATURATION_DIRECT_A1}, {nullptr, Any, CTL_SATURATION_DIRECT}},
         {{QX82, Any, CTL_SATURATION_DIRECT_A1}, {nullptr, Any, CTL_SATURATION_DIRECT}},
         getField<&Cam_StateInfo::saturation>, setField<&Cam_StateInfo::saturation>},
        {Param::Hue, 15, all(1), all(0), {{nullptr, Ip, 15}, {nullptr, Any, 14}}, all(7), all(CTL_HUE_DIRECT),
         all(CTL_HUE_DIRECT), getField<&Cam_StateInfo::hue>, setField<&Cam_StateInfo::hue>},
        {Param::Shutter, 28, all(1), {{QX82, Any, 5}, {nullptr, Any, 0}}, {{QX71, Any, 23}, {nullptr, Any, 21}}, all(6),
         all(CTL_SHUTTER_DIRECT), all(CTL_SHUTTER_DIRECT), getField<&Cam_StateInfo::shutterIndex>,
         setField<&Cam_StateInfo::shutterIndex>},
        {Param::Gain, 29, all(1), {{QX71, Any, 0}, {nullptr, Ip, 0}, {nullptr, Any, 1}},
         {{UNIVERSAL, Any, 15}, {QX71, Any, 15}, {nullptr, Ip, 15}, {QX620_06X, Any, 238}, {nullptr, Any, 23}},
         {{nullptr, Ip, 0}, {QX71, Any, 0}, {nullptr, Any, 1}}, all(CTL_GAIN_DIRECT), all(CTL_GAIN_DIRECT),
         getField<&Cam_StateInfo::gainLevel>, setField<&Cam_StateInfo::gainLevel>},
        {Param::AeOffset, 40, {{QX71, R485, 1.5}, {nullptr, Any, 1}},
         {{nullptr, Ip, -5}, {QX71, R485, -10.5}, {nullptr, Any, 0}},
         {{nullptr, Ip, 5}, {QX71, R485, 19.5}, {nullptr, Any, 24}}, all(0), all(CTL_EXPCOMP_DIRECT),
         all(CTL_EXPCOMP_DIRECT), getField<&Cam_StateInfo::expComp>, setField<&Cam_StateInfo::expComp>},
        {Param::Gamma, 32, all(1), {{nullptr, Ip, 0}, {QX71, NotIp, 0}, {nullptr, Any, 2}},
         {{QX82, Ip, 15}, {nullptr, Ip, 3}, {QX71, NotIp, 10}, {nullptr, Any, 21}},
         {{nullptr, Ip, 0}, {QX71, Any, 0}, {nullptr, Any, 15}}, all(CTL_GAMMA), all(CTL_GAMMA),
         getField<&Cam_StateInfo::gamma>, setField<&Cam_StateInfo::gamma>},
        {Param::Pedestal, 37, all(1), all(-20), all(48), all(0), all(CTL_7E_0445_SET), all(CTL_7E_0445_SET),
         getField<&Cam_StateInfo::value7E0445>, setField<&Cam_StateInfo::value7E0445>},
        {Param::WhiteClip, 36, all(1), all(90), all(109), all(107), all(CTL_7E_0446_SET), all(CTL_7E_0446_SET),
         getField<&Cam_StateInfo::value7E0446>, setField<&Cam_StateInfo::value7E0446>},
        {Param::Detail, 17, all(1), all(0), {{QX82, Ip, 15}, {nullptr, Ip, 14}, {nullptr, Any, 20}}, all(0),
         all(CTL_APERTURE_DIRECT), all(CTL_APERTURE_DIRECT), getField<&Cam_StateInfo::aperture>,
         setField<&Cam_StateInfo::aperture>},
        {Param::NrLevel, 33, all(1), all(0), all(3), all(0), all(CTL_NR), all(CTL_NR),
         getField<&Cam_StateInfo::nrLevel>, setField<&Cam_StateInfo::nrLevel>},
        {Param::NrMode, 33, all(1), all(0), all(6), all(0), all(CTL_NR_ALT), all(CTL_NR_ALT),
         getField<&Cam_StateInfo::nrMode>, setField<&Cam_StateInfo::nrMode>},
        {Param::Nr2d3d, 33, all(1), all(0), all(3), all(0), {{nullptr, Ip, CTL_NR_2D}, {nullptr, Any, CTL_NR_2D3D}},
         {{nullptr, Ip, CTL_NR_2D}, {nullptr, Any, CTL_NR_2D3D}}, getField<&Cam_StateInfo::nr2dLevel>, setNr2d3d},
        {Param::Zoom, 45, all(327), {{QX610E, Any, 16382}, {nullptr, Any, 0}},
         {{QX620_06X, Any, 16350}, {QX610_18X, Any, 16350}, {QX620_18X, Any, 16350}, {UNIVERSAL, R485, 16350},
          {QX610E, Any, 31424}, {UNIVERSAL, Ip, 31424}, {nullptr, Any, 65535}},
         {{QX610E, Any, 16382}, {nullptr, Any, 0}}, all(CTL_ZOOM_DIRECT), all(CTL_ZOOM_DIRECT),
         getField<&Cam_StateInfo::zoomPosition>, setField<&Cam_StateInfo::zoomPosition>},
        {Param::Focus, 44, concat(ipLens(13), all(550)),
         concat(ipLens(0), {{QX620_06X, Any, 4300}, {UNIVERSAL, R485, 4300}, {nullptr, Any, 6500}}),
         concat(ipLens(1144), {{QX620_06X, Any, 61050}, {UNIVERSAL, R485, 61050}, {nullptr, Any, 53350}}),
         {{nullptr, Ip, 0}, {nullptr, Any, 8000}}, all(CTL_FOCUS_DIRECT), all(CTL_FOCUS_DIRECT),
         getField<&Cam_StateInfo::focusPosition>, setField<&Cam_StateInfo::focusPosition>},
        {Param::Pan, 49, all(1), all(0), all(255), {}, all(CTL_AUX_AXIS1_PLUS), all(CTL_AUX_AXIS1_MINUS),
         getField<&Cam_StateInfo::panValue>, setField<&Cam_StateInfo::panValue>},
        {Param::Tilt, 48, all(1), all(0), all(255), {}, all(CTL_AUX_AXIS2_PLUS), all(CTL_AUX_AXIS2_MINUS),
         getField<&Cam_StateInfo::tiltValue>, setField<&Cam_StateInfo::tiltValue>},
        {Param::DigZoom, -1, {}, {}, {}, {}, all(CTL_DZOOM_21), all(CTL_DZOOM_31), nullptr, nullptr},
        {Param::Iris, 25, all(1), all(0), concat(ipLens(14), all(13)), all(5), all(CTL_IRIS_DIRECT),
         all(CTL_IRIS_DIRECT), getField<&Cam_StateInfo::irisIndex>, setField<&Cam_StateInfo::irisIndex>},
        {Param::AgcMax, 41, all(1), {{QX620_06X, Any, 1}, {QX82, Ip, 0}, {nullptr, Ip, 3}, {nullptr, Any, 0}},
         {{QX71, Any, 20}, {QX620_06X, Any, 238}, {nullptr, Any, 15}},
         {{QX620_06X, Any, 1}, {QX82, Ip, 0}, {nullptr, Ip, 3}, {nullptr, Any, 0}}, all(CTL_SET_2C), all(CTL_SET_2C),
         getField<&Cam_StateInfo::value2C>, setField<&Cam_StateInfo::value2C>},
    };
    return t;
}

// Which NR field and command set a camera uses.
const Rules &nrGroups()
{
    // Stores Param values as doubles for pick(), and resolve casts them back. The last rule has no
    // model and Link::Any, so every camera resolves to one of the three NR groups.
    static const Rules r = {{QX71, Any, double(Param::NrLevel)},
                            {UNIVERSAL, R485, double(Param::NrLevel)},
                            {QX82, Any, double(Param::NrMode)},
                            {nullptr, Any, double(Param::Nr2d3d)}};
    return r;
}

}  // namespace

// Built again at each call from the globals. A viscatype that is neither "ip" nor "485" leaves
// both flags false, so only Any and NotIp rules can match it.
CamClass CamClass::current()
{
    CamClass c;
    c.model = cammodel;
    c.ip = viscatype == QLatin1String("ip");
    c.rs485 = viscatype == QLatin1String("485");
    return c;
}

// A null model matches every model. After that, the link has to match as well.
bool Rule::matches(const CamClass &c) const
{
    if (model && c.model != QLatin1String(model))
        return false;
    switch (link) {
    case Link::Any: return true;
    case Link::Ip: return c.ip;
    case Link::Rs485: return c.rs485;
    case Link::NotIp: return !c.ip;
    }
    return false;
}

// Checks the rules in list order and returns the first match, so a general rule placed before a
// specific one hides it.
double pick(const Rules &rules, const CamClass &c, double fallback)
{
    for (const Rule &r : rules)
        if (r.matches(c))
            return r.value;
    return fallback;
}

// Linear search over the table. Param::None and the unresolved Param::Nr have no entry and give
// nullptr.
const ParamSpec *paramSpec(Param p)
{
    for (const ParamSpec &s : table())
        if (s.id == p)
            return &s;
    return nullptr;
}

Param resolve(Param p, const CamClass &c)
{
    return p == Param::Nr ? Param(int(pick(nrGroups(), c))) : p;
}

// Ids map in array order from 191. Example: 200 gives index 9, which is Param::Nr and is resolved
// later. Ids below 191 or above 207 give None.
Param favouriteParam(int favId)
{
    static const Param favs[] = {Param::Saturation, Param::Hue, Param::Shutter, Param::Gain, Param::AeOffset,
                                 Param::Gamma, Param::Pedestal, Param::WhiteClip, Param::Detail, Param::Nr,
                                 Param::Zoom, Param::Focus, Param::Pan, Param::Tilt, Param::DigZoom, Param::Iris,
                                 Param::AgcMax};
    const int i = favId - 191;
    return (i >= 0 && i < int(std::size(favs))) ? favs[i] : Param::None;
}

// Only the bound in the direction of travel is tested, and the result stops on it. Example:
// saturation 13 with hi 14 and delta 3 going up gives 14. Going down from 5 with hi 3 gives 4,
// because hi is not checked then.
double moveTowardsBound(double value, double delta, bool up, double lo, double hi)
{
    if (up)
        return (value >= hi || value + delta > hi) ? hi : value + delta;
    return (value <= lo || value - delta < lo) ? lo : value - delta;
}

// cmd is -1 when no rule matches. The swap table exchanges axis 1 and axis 2 commands in the same
// direction, for example AXIS1_PLUS becomes AXIS2_PLUS. It stops at the first hit so that a
// swapped command is not swapped back.
Sequence turnSequence(Param p, bool up, const CamClass &c, double newValue, bool swapAxes)
{
    const ParamSpec *s = paramSpec(p);
    if (!s)
        return {};
    int cmd = int(pick(up ? s->cmdUp : s->cmdDown, c, -1));
    if (swapAxes) {
        static const int swapped[][2] = {{CTL_AUX_AXIS1_PLUS, CTL_AUX_AXIS2_PLUS},
                                         {CTL_AUX_AXIS1_MINUS, CTL_AUX_AXIS2_MINUS},
                                         {CTL_AUX_AXIS2_PLUS, CTL_AUX_AXIS1_PLUS},
                                         {CTL_AUX_AXIS2_MINUS, CTL_AUX_AXIS1_MINUS}};
        for (const auto &pair : swapped)
            if (cmd == pair[0]) {
                cmd = pair[1];
                break;
            }
    }
    switch (p) {
    case Param::Red:
    case Param::Blue:
        // The camera ignores a direct gain while its white balance is automatic.
        return {{Step::WbOff, 0}, {Step::Delay, 200}, {Step::Cmd, cmd}};
    case Param::NrMode:
        // Modes 4 and up are plain NR levels; below that the camera needs the A5 mode first.
        if (newValue >= 4)
            return {{Step::Cmd, cmd}};
        return {{Step::Cmd, CTL_SET_A5}, {Step::Delay, 100}, {Step::Cmd, cmd}};
    default:
        return {{Step::Cmd, cmd}};
    }
}

// Red and Blue send white-balance-off twice, wait 200 ms, then send the gain command twice. Every
// other parameter builds the upward turn sequence for its reset value and repeats it.
Sequence pushSequence(Param p, const CamClass &c)
{
    if (p == Param::Red || p == Param::Blue) {
        const int cmd = int(pick(paramSpec(p)->cmdUp, c));
        return {{Step::WbOff, 0}, {Step::WbOff, 0}, {Step::Delay, 200}, {Step::Cmd, cmd}, {Step::Cmd, cmd}};
    }
    const ParamSpec *s = paramSpec(p);
    // An unknown parameter gets an empty turn sequence, so twice is empty as well and the push
    // sends nothing.
    Sequence once = turnSequence(p, true, c, s ? pick(s->reset, c) : 0);
    Sequence twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    return twice;
}

// ipLens(1) serves as a membership test: it gives 1 for the IP-lens models and the fallback 0 for
// others. An index outside the chosen table, or a diameter of zero or less, leaves irisLevel
// unchanged.
void irisRecompute(Cam_StateInfo &s, const CamClass &c)
{
    const bool ipTable = pick(ipLens(1), c, 0) != 0;
    const int i = s.irisIndex;
    const float d = ipTable ? (i >= 0 && i < int(irisdiameterforip.size()) ? irisdiameterforip[i] : 0)
                            : (i >= 0 && i < int(irisdiameter.size()) ? irisdiameter[i] : 0);
    if (d > 0)
        s.irisLevel = float(s.focusPosition) / d;
}

// A negative selection gives None. On menu 6, a selection of 1 or more reads the favourites list
// (1-based) and returns early, so the pedestal swap and zfPage are not applied. Selection 0 there
// falls through to the map and gives Red. Example: menu 2, knob 2, selection 3 gives Nr.
Pick pageParam(int menu, int knobNo, int selection, bool ped, const QList<int> &favs)
{
    using P = Param;
    struct PageKnob {
        int menu, knob;
        std::vector<Param> bySelection;
    };
    static const std::vector<PageKnob> map = {
        {1, 1, {P::Red, P::Saturation, P::Detail}},
        {1, 2, {P::Blue, P::Hue}},
        {2, 1, {P::Red, P::Shutter, P::Gamma, P::WhiteClip, P::AeOffset}},
        {2, 2, {P::Blue, P::Iris, P::Gain, P::Nr, P::Pedestal, P::AgcMax}},
        {3, 1, {P::Red, P::Focus, P::Tilt}},
        {3, 2, {P::Blue, P::Zoom, P::Pan, P::DigZoom}},
        {5, 1, {P::Red}},
        {5, 2, {P::Blue}},
        {6, 1, {P::Red}},
        {6, 2, {P::Blue}},
    };
    Pick pick;
    if (selection < 0)
        return pick;
    if (menu == 6 && selection >= 1) {
        if (selection - 1 < favs.size())
            pick.param = favouriteParam(favs[selection - 1]);
        return pick;
    }
    for (const PageKnob &pk : map) {
        if (pk.menu == menu && pk.knob == knobNo) {
            if (selection < int(pk.bySelection.size()))
                pick.param = pk.bySelection[size_t(selection)];
            break;
        }
    }
    if (ped && pick.param == P::Red)
        pick.param = P::RedPed;
    if (ped && pick.param == P::Blue)
        pick.param = P::BluePed;
    pick.zfPage = menu == 3;
    return pick;
}

// Turns go through this only on menu 4. IP cameras get slow pan/tilt commands, and other links get
// OSD navigation keys. Knob 1 moves up and down, knob 2 moves right and left.
int menuKey(int knobNo, bool up, const CamClass &c)
{
    struct Key {
        int knob;
        bool up;
        int menuCmd, ipCmd;
    };
    static const Key keys[] = {
        {1, true, CTL_MENU_NAV_UP, CTL_PT_UP_SLOW},
        {1, false, CTL_MENU_NAV_DOWN, CTL_PT_DOWN_SLOW},
        {2, true, CTL_MENU_NAV_RIGHT, CTL_PT_RIGHT_SLOW},
        {2, false, CTL_MENU_NAV_LEFT, CTL_PT_LEFT_SLOW},
    };
    for (const Key &k : keys)
        if (k.knob == knobNo && k.up == up)
            return c.ip ? k.ipCmd : k.menuCmd;
    return -1;
}

// Colours 1 to 6 index axes in that order, while the readout ids follow a different order. Colour
// 7 maps the knobs to red and blue gain (0 to 255) with a gainParam, so the handler sends the full
// turn sequence. Matrix gain ranges -10 to 10, hue -127 to 127.
bool matrixAxis(int matrixColour, int knobNo, MatrixAxis *out)
{
    struct Axis {
        int readout;
        double (*gainGet)(const Cam_StateInfo &);
        void (*gainSet)(Cam_StateInfo &, double);
        double (*hueGet)(const Cam_StateInfo &);
        void (*hueSet)(Cam_StateInfo &, double);
    };
    using S = Cam_StateInfo;
    static const Axis axes[] = {
        {1, getField<&S::matrixGainMG>, setField<&S::matrixGainMG>, getField<&S::matrixHueMG>, setField<&S::matrixHueMG>},
        {0, getField<&S::matrixGainR>, setField<&S::matrixGainR>, getField<&S::matrixHueR>, setField<&S::matrixHueR>},
        {5, getField<&S::matrixGainYL>, setField<&S::matrixGainYL>, getField<&S::matrixHueYL>, setField<&S::matrixHueYL>},
        {4, getField<&S::matrixGainG>, setField<&S::matrixGainG>, getField<&S::matrixHueG>, setField<&S::matrixHueG>},
        {3, getField<&S::matrixGainCY>, setField<&S::matrixGainCY>, getField<&S::matrixHueCY>, setField<&S::matrixHueCY>},
        {2, getField<&S::matrixGainB>, setField<&S::matrixGainB>, getField<&S::matrixHueB>, setField<&S::matrixHueB>},
    };
    if (matrixColour == 7) {
        *out = knobNo == 1 ? MatrixAxis{6, true, Param::Red, 0, 255, getField<&S::rGain>, setField<&S::rGain>}
                           : MatrixAxis{6, false, Param::Blue, 0, 255, getField<&S::bGain>, setField<&S::bGain>};
        return true;
    }
    if (matrixColour < 1 || matrixColour > 6)
        return false;
    const Axis &a = axes[matrixColour - 1];
    *out = knobNo == 1 ? MatrixAxis{a.readout, true, Param::None, -10, 10, a.gainGet, a.gainSet}
                       : MatrixAxis{a.readout, false, Param::None, -127, 127, a.hueGet, a.hueSet};
    return true;
}

// Any overshoot lands on the opposite bound, however large. Example: 3 + 2 with lo 1 and hi 3
// gives 1, not 2.
int wrapToOpposite(int value, int delta, int lo, int hi)
{
    const int v = value + delta;
    if (v > hi)
        return lo;
    if (v < lo)
        return hi;
    return v;
}

// The sign of delta is ignored, and up alone sets the direction. The result truncates back to int.
int clampTowards(int value, int delta, bool up, int lo, int hi)
{
    return int(moveTowardsBound(value, std::abs(delta), up, lo, hi));
}

}  // namespace knob
