/*
 * Defines the menu, knob, network, PIN, profile-name and camera-address state declared in
 * uiglobals.h, each with its start value, and initUiGlobals, which writes those start values back.
 * Nothing here runs on its own: the main window and the knob handlers read and write these
 * variables directly.
 */
#include "uiglobals.h"

int menuid1 = 1;
int wb1clickedid = 0, wb2clickedid = 0;
int exp1clickedid = 0, exp2clickedid = 0;
int zf1clickedid = 0, zf2clickedid = 0;
int adv1clickedid = 0, adv2clickedid = 0;
int fav1clickedid = 0, fav2clickedid = 0;

QList<int> fav1ids{FAV_SHUTTER, FAV_GAMMA, FAV_AE_OFFSET};
QList<int> fav2ids{FAV_GAIN, FAV_PEDESTAL, FAV_DETAIL};
const QList<int> wb1ids{14, 17, 21};
const QList<int> wb2ids{15, 22};
const QList<int> exp1ids{28, 32, 36, 21, 40};
const QList<int> exp2ids{25, 29, 33, 37, 22, 41};
const QList<int> zf1ids{44, 21};
const QList<int> zf2ids{45, 145, 22};

bool tiltreverseflag = false, panreverseflag = false;
int networkfocus = 1, ipposition = 1, netmaskposition = 1, gatewayposition = 1;
int pinleftnum = -1, pinrightnum = -1;
int savefilenum = 0, savefilepositon = 0, savefilelinelength = 0;
int camidnum = 1;
QList<int> unchoosedrs485camidlist{0};
QTimer *dzoomstoptime = nullptr;

// Assigns the same values as the initialisers above, so the two must be changed together. The six
// const id lists are left out because they cannot change, and dzoomstoptime is left alone because
// the main window owns that timer.
void initUiGlobals()
{
    menuid1 = 1;
    wb1clickedid = wb2clickedid = exp1clickedid = exp2clickedid = 0;
    zf1clickedid = zf2clickedid = adv1clickedid = adv2clickedid = 0;
    fav1clickedid = fav2clickedid = 0;
    fav1ids = {FAV_SHUTTER, FAV_GAMMA, FAV_AE_OFFSET};
    fav2ids = {FAV_GAIN, FAV_PEDESTAL, FAV_DETAIL};
    tiltreverseflag = panreverseflag = false;
    networkfocus = ipposition = netmaskposition = gatewayposition = 1;
    pinleftnum = pinrightnum = -1;
    savefilenum = savefilepositon = savefilelinelength = 0;
    camidnum = 1;
    unchoosedrs485camidlist = {0};
}
