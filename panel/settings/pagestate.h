#pragma once
// The page state of one camera slot as stored in "main flag and data" (group
// "camera" + slot) and in each profile group of "saveandloadfile": every page
// button's look plus the mode flags, display values, knob selections and
// favourites. Plain data; the main window fills it from its widgets and
// globals and puts it back.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <array>
#include <map>
#include <vector>

class QSettings;

namespace settings {

struct ButtonState {
    QByteArray geometry;  // written for compatibility, never read back
    QString styleSheet;
    QString text;
    bool enabled = false;
    bool operator==(const ButtonState &o) const
    {
        return geometry == o.geometry && styleSheet == o.styleSheet && text == o.text && enabled == o.enabled;
    }
};

struct PageFlags {
    bool expautoflag = false;
    bool zfautoflag = false;
    bool wbautoflag = false;
    bool wbmanuflag = false;
    bool vflipflag = false;
    bool hflipflag = false;
    bool infflag = false;
    bool autoinfflag = false;
    bool osdonflag = false;
    bool matrixfirstclickflag = false;
    bool dzoomflag = false;
    bool tiltreverseflag = false;
    bool panreverseflag = false;
    bool operator==(const PageFlags &o) const;
};

struct PageValues {
    int autowbmode = 0;
    int satdataint = 0;
    int huedataint = 0;
    int detdataint = 0;
    int reddataint = 0;
    int bluedataint = 0;
    float irisdatafloat = 0;
    float shudatafloat = 0;
    float gaindatafloat = 0;
    float aeodatafloat = 0;
    float agcdatafloat = 0;
    float gamdatafloat = 0;
    int nrdataint = 0;
    int whidataint = 0;
    int peddataint = 0;
    int focdataint = 0;
    int zoomdataint = 0;
    int redpeddataint = 0;
    int bluepeddataint = 0;
    QString tiltdata;
    QString pandata;
    int tiltspeeddataint = 0;
    int panspeeddataint = 0;
    bool operator==(const PageValues &o) const;
};

// Selected button on each knob row of the WB, Exp, Z/F, Adv and Fav pages.
struct KnobSelections {
    int wb1clickedid = -1;
    int wb2clickedid = -1;
    int exp1clickedid = -1;
    int exp2clickedid = -1;
    int zf1clickedid = -1;
    int zf2clickedid = -1;
    int adv1clickedid = -1;
    int adv2clickedid = -1;
    int fav1clickedid = -1;
    int fav2clickedid = -1;
    bool operator==(const KnobSelections &o) const;
};

struct PageState {
    std::map<int, ButtonState> buttons;  // id -> look; only ids of storedButtonIds()
    PageFlags flags;
    PageValues values;
    KnobSelections knobs;
    int usermatrixid = 0;
    std::array<int, 3> fav1ids{{193, 196, 195}};
    std::array<int, 3> fav2ids{{194, 197, 199}};
    bool operator==(const PageState &o) const;
};

// Page button ids whose look is stored: 0..214 without the baud-rate buttons 114..118.
const std::vector<int> &storedButtonIds();

// The stored keys and values of a page state, and back (missing keys read as 0/false/"").
QVariantMap pageStateToMap(const PageState &state, bool withReverseFlags);
PageState pageStateFromMap(const QVariantMap &values);

// Writes into the settings object's current group. The camera switch and the
// profiles also store the two reverse flags; the save of the current label does not.
void writePageState(QSettings &s, const PageState &state, bool withReverseFlags);
// Reads the settings object's current group. Missing keys read as 0/false/"".
PageState readPageState(QSettings &s);

}  // namespace settings
