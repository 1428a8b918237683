#pragma once
// The page model of the main window as data: 25 screen positions, each a stack
// whose widget number p is shown on page p; the pages and what they hold; the
// fixed button texts and id lists; the knob assignment lists; the favourites.

#include <QRect>
#include <QString>
#include <vector>

namespace pagemodel {

enum Page : int {
    SystemPage = 0,
    WbPage = 1,
    ExpPage = 2,
    ZfPage = 3,
    OsdPage = 4,
    AdvPage = 5,
    FavPage = 6,
    CamModelPage = 7,
    OutputFormatPage = 8,
    FrameRatePage = 9,
    ProfileMenuPage = 10,
    ProfileSlotPage = 11,
    ProfileCopyPage = 12,
    AwbModePage = 13,
    MaintenancePage = 14,
    BaudRatePage = 15,
    LinkTypePage = 16,
    IpSearchPage = 17,
    TiltSetupPage = 18,
    PanSetupPage = 19,
    CamModelPage2 = 20,
    FavPickPage1 = 21,
    FavPickPage2 = 22,
    FavPickPage3 = 23,
    NetworkPage = 24,
};

constexpr int kPageCount = 25;
constexpr int kPositionCount = 25;
constexpr int kPageButtonCount = 1001;   // ids 0..1000
constexpr int kWiredButtonLast = 250;    // ids 0..250 are real buttons
constexpr int kFillersPerPosition = 30;  // ids 250 + 30k + j fill position k
constexpr int kProfileSlots = 7;

// Positions 10..13 carry the knob read-outs 19..22 on every page.
constexpr int kKnobPositions[] = {10, 11, 12, 13};
constexpr int kKnobButtons[] = {19, 20, 21, 22};

enum class EntryKind {
    Button,    // page button, index = id
    Radio,     // profile radio button, index 0..6
    Check,     // profile check box, index 0..6
    Label,     // fixed label, index = LabelId
    Picture,   // picture label, index = PictureId
    Combo,     // the list of cameras found by the IP search
    External,  // placed by another part of the window (network page)
};

enum LabelId : int {
    LabelSelectResolution,
    LabelSelectFrameRate,
    LabelLinkMessage,
    LabelViscaIp,
    LabelTiltTest,
    LabelPanTest,
    LabelCount
};

enum PictureId : int { PictureDigitalZoom, PictureOsdLeft, PictureOsdRight, PictureCount };

struct Entry {
    int position;
    EntryKind kind;
    int index;
};

// Real widgets of a page, in position order (the Fav page's favourites are
// laid out separately from the favourite lists; see favPositions).
const std::vector<Entry> &pageEntries(int page);

// Fixed texts of the labelled page buttons; empty for value read-outs and
// back/next arrows.
QString buttonText(int id);
QString labelText(int labelId);
QString pictureFile(int pictureId);

// Id lists of the window.
extern const std::vector<int> toggleButtonIds;
extern const std::vector<int> cameraDependentIds;
extern const std::vector<int> readoutButtonIds;
extern const std::vector<int> backButtonIds;
extern const std::vector<int> holdKeyButtonIds;  // page buttons with a hold action
bool contains(const std::vector<int> &list, int id);

// Pages on which the four knob read-outs are shown.
bool showsKnobReadouts(int page);

// Screen rectangle of position `position` while page `page` is shown.
QRect positionRect(int page, int position);

// Knob assignment model: candidate function buttons and their value read-outs.
struct KnobList {
    int menu;  // 1 WB, 2 Exp, 3 Z/F, 6 Fav; 18/19 for the tilt/pan set-up pages
    int knob;  // 1 left, 2 right
    std::vector<int> functions;
    std::vector<int> readouts;
};
// The fixed lists (the Fav lists are built from the favourites).
const std::vector<KnobList> &fixedKnobLists();

// Value read-out of a knob function button (14 -> 12, favourite f -> f - 23); -1 when it has none.
int readoutOf(int functionId);
// The redraw code (function id) whose value a read-out shows; -1 for none.
int functionOfReadout(int readoutId);

// Favourites: functions 191..207, empty placeholders 208..213, read-out = f - 23.
constexpr int kFavFirst = 191;
constexpr int kFavLast = 207;
constexpr int kFavEmptyFirst = 208;
constexpr int kFavReadoutOffset = 23;
// Pick button p (146..162) stands for favourite p + 45; 163 is "None".
constexpr int kPickToFavourite = 45;
constexpr int kPickNone = 163;
// Fav page positions (value read-out, function) of favourite i of each knob.
struct FavPlace {
    int valuePos;
    int namePos;
};
FavPlace favPositions(int knob, int i);

// Model and format names of the set-up pages.
extern const std::vector<QString> modelNames1;
extern const std::vector<QString> modelNames2;
extern const std::vector<QString> resolutionNames;
extern const std::vector<QString> frameRateNames;
extern const std::vector<QString> linkTypeNames;

}  // namespace pagemodel
