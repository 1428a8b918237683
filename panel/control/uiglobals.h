#pragma once
// UI state that the knob handlers read and the main window writes. All of it
// belongs to the UI thread; nothing here is touched by a link thread.

#include <QList>
#include <QString>

class QTimer;

// Current menu page: 1 WB, 2 Exp, 3 Z/F, 4 OSD, 5 Adv, 6 Fav.
extern int menuid1;

// Knob selections per page: 1-based position of the function put on the knob,
// 0 for the page default (red/blue gain), -1 for nothing selected.
extern int wb1clickedid, wb2clickedid;
extern int exp1clickedid, exp2clickedid;
extern int zf1clickedid, zf2clickedid;
extern int adv1clickedid, adv2clickedid;
extern int fav1clickedid, fav2clickedid;

// Favourite function ids (191..207) of knob 1 and knob 2; an empty slot holds 208..213.
extern QList<int> fav1ids, fav2ids;
// Function buttons per page and knob, fixed at start-up (used by save and load).
extern const QList<int> wb1ids, wb2ids, exp1ids, exp2ids, zf1ids, zf2ids;

// Z/F page: tilt and pan directions reversed.
extern bool tiltreverseflag, panreverseflag;

// Network page: focused field (1 address, 2 mask, 3 gateway) and the octet (1..4)
// that knob 1 changes in each field.
extern int networkfocus, ipposition, netmaskposition, gatewayposition;

// PIN entry: the two numbers set by the knobs, -1 (nothing) or 0..99.
extern int pinleftnum, pinrightnum;

// Profile-name entry: character index (0..35), cursor position, name length.
extern int savefilenum, savefilepositon, savefilelinelength;

// Camera set-up: index into unchoosedrs485camidlist chosen by knob 2 on an RS-485 link.
extern int camidnum;
// Free RS-485 addresses; entry 0 is a placeholder, the choices start at 1.
extern QList<int> unchoosedrs485camidlist;

// Digital-zoom stop timer owned by the main window (null until it creates it).
extern QTimer *dzoomstoptime;

// Favourite function ids.
enum FavId : int {
    FAV_SATURATION = 191,
    FAV_HUE = 192,
    FAV_SHUTTER = 193,
    FAV_GAIN = 194,
    FAV_AE_OFFSET = 195,
    FAV_GAMMA = 196,
    FAV_PEDESTAL = 197,
    FAV_WHITE_CLIP = 198,
    FAV_DETAIL = 199,
    FAV_NR = 200,
    FAV_ZOOM = 201,
    FAV_FOCUS = 202,
    FAV_PAN = 203,
    FAV_TILT = 204,
    FAV_DIG_ZOOM = 205,
    FAV_IRIS = 206,
    FAV_AGC_MAX = 207,
};

// Puts every value above back to its start value.
void initUiGlobals();
