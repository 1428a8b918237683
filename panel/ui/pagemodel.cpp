/*
 * Holds the panel's page layout as static tables: which widget sits at which screen position on
 * each page, the fixed button captions, and the pixel rectangle of each position on each page. The
 * page and text tables are built once, on first use, in function-local statics and returned by
 * reference. The knob lists pair function buttons with value read-out buttons, and readoutOf and
 * functionOfReadout translate between them, handling favourites by a fixed offset. Name lists for
 * the models, formats and links close the file.
 */
#include "pagemodel.h"

#include <QHash>
#include <algorithm>

namespace pagemodel {

namespace {

// Shorthand for a page-button entry whose widget index is the button id itself.
Entry B(int pos, int id)
{
    return {pos, EntryKind::Button, id};
}

std::vector<std::vector<Entry>> buildPages()
{
    // One vector per page, indexed by the Page enum; a page not filled below, such as FavPage,
    // stays empty.
    std::vector<std::vector<Entry>> p(kPageCount);
    // System page: positions 0..9 hold buttons 0..9.
    for (int i = 0; i < 10; ++i)
        p[SystemPage].push_back(B(i, i));
    // Ids need not follow positions: position 8 holds 18, 14 holds 16 and 15 holds 17.
    p[WbPage] = {B(0, 10), B(1, 11), B(2, 12), B(3, 13), B(4, 14), B(5, 15), B(8, 18), B(14, 16), B(15, 17)};
    p[ExpPage] = {B(0, 23),  B(1, 24),  B(2, 25),  B(3, 26),  B(4, 27),  B(5, 28),  B(6, 29),
                  B(7, 30),  B(8, 31),  B(9, 32),  B(14, 33), B(15, 34), B(16, 35), B(17, 36),
                  B(18, 37), B(20, 38), B(21, 39), B(22, 40), B(23, 41)};
    // The last Z/F entry is a picture, not a button, at position 17.
    p[ZfPage] = {B(0, 42),   B(1, 43),   B(2, 44),   B(3, 45),   B(4, 46),   B(5, 47),
                 B(6, 48),   B(7, 49),   B(8, 141),  B(9, 142),  B(14, 143), B(15, 144),
                 B(16, 145), {17, EntryKind::Picture, PictureDigitalZoom}};
    p[OsdPage] = {B(0, 50), B(1, 51), {2, EntryKind::Picture, PictureOsdLeft},
                  {3, EntryKind::Picture, PictureOsdRight}, B(4, 60)};
    // Advanced page: buttons 52..59 at positions 0..7.
    for (int i = 0; i < 8; ++i)
        p[AdvPage].push_back(B(i, 52 + i));
    // Fav: positions 0 and 1 show 23 and 11 (pagechoose's exception); the
    // favourites themselves are laid out by favpagestate.
    for (int i = 0; i < 6; ++i)
        p[CamModelPage].push_back(B(i, 71 + i));
    for (int i = 0; i < 7; ++i)
        p[OutputFormatPage].push_back(B(i, 78 + i));
    // Button 85 completes the button grid; position 8 is the heading label, which positionRect
    // places above the grid.
    p[OutputFormatPage].push_back(B(7, 85));
    p[OutputFormatPage].push_back({8, EntryKind::Label, LabelSelectResolution});
    for (int i = 0; i < 8; ++i)
        p[FrameRatePage].push_back(B(i, 86 + i));
    p[FrameRatePage].push_back(B(8, 94));
    p[FrameRatePage].push_back({9, EntryKind::Label, LabelSelectFrameRate});
    p[ProfileMenuPage] = {B(0, 95), B(1, 96), B(2, 97)};
    // Radio index equals the slot number 0..6 and also the position, which positionRect stacks
    // vertically.
    for (int i = 0; i < kProfileSlots; ++i)
        p[ProfileSlotPage].push_back({i, EntryKind::Radio, i});
    // Buttons 98..100 take positions 7..9 in one row below the radios, and 222 takes position 14
    // on a wide row.
    p[ProfileSlotPage].insert(p[ProfileSlotPage].end(), {B(7, 98), B(8, 99), B(9, 100), B(14, 222)});
    for (int i = 0; i < kProfileSlots; ++i)
        p[ProfileCopyPage].push_back({i, EntryKind::Check, i});
    p[ProfileCopyPage].insert(p[ProfileCopyPage].end(), {B(7, 101), B(8, 102)});
    for (int i = 0; i < 6; ++i)
        p[AwbModePage].push_back(B(i, 103 + i));
    p[MaintenancePage] = {B(0, 109), B(1, 110), B(2, 111), B(3, 112), B(4, 113), B(5, 215)};
    for (int i = 0; i < 6; ++i)
        p[BaudRatePage].push_back(B(i, 114 + i));
    p[LinkTypePage] = {B(0, 120), B(1, 121), B(2, 122), {3, EntryKind::Label, LabelLinkMessage}};
    // The Combo entry reserves position 3 for the IP search result list.
    p[IpSearchPage] = {{0, EntryKind::Label, LabelViscaIp}, B(1, 123), B(2, 124), {3, EntryKind::Combo, 0}};
    p[TiltSetupPage] = {B(0, 125), B(1, 126), B(2, 127), {3, EntryKind::Label, LabelTiltTest},
                        B(4, 128), B(5, 129), B(6, 130)};
    p[PanSetupPage] = {B(0, 131), B(1, 132), B(2, 133), {3, EntryKind::Label, LabelPanTest},
                       B(4, 134), B(5, 135), B(6, 136)};
    p[CamModelPage2] = {B(0, 225), B(1, 137), B(2, 138), B(3, 139), B(4, 140)};
    for (int i = 0; i < 8; ++i)
        p[FavPickPage1].push_back(B(i, 146 + i));
    p[FavPickPage1].push_back(B(8, 164));
    for (int i = 0; i < 8; ++i)
        p[FavPickPage2].push_back(B(i, 154 + i));
    p[FavPickPage2].insert(p[FavPickPage2].end(), {B(8, 165), B(9, 166)});
    p[FavPickPage3] = {B(0, 162), B(1, 163), B(2, 167)};
    p[NetworkPage].push_back(B(0, 220));
    p[NetworkPage].push_back(B(1, 221));
    // These External entries only reserve positions 2..9 and 14..16, each with an index that
    // repeats its position.
    for (int pos : {2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16})
        p[NetworkPage].push_back({pos, EntryKind::External, pos});
    return p;
}

QHash<int, QString> buildTexts()
{
    QHash<int, QString> t;
    // Ids absent from this table, such as read-outs 12 and 13, get no caption. Qt buttons show &&
    // as one ampersand, and \n breaks a caption into lines.
    const std::pair<int, const char *> fixed[] = {
        {0, "Select \n Camera \n Model"}, {1, "Select \n Output \n Format"}, {2, "Save/Copy \n Profile"},
        {3, "Load \n Profile"}, {6, "RCP \nLabel"}, {7, "Camera \n ID"}, {8, "Apply"}, {9, "Cancel"},
        {10, "Manual"}, {11, "Auto"}, {14, "Saturation"}, {15, "Hue"}, {17, "Detail"}, {18, "Matrix"},
        {21, "RED"}, {22, "BLUE"},
        {23, "Auto"}, {25, "Iris"}, {28, "Shutter"}, {29, "Gain"}, {32, "Gamma"}, {33, "NR"},
        {36, "White Clip"}, {37, "Pedestal \nHold for R&&B"}, {40, "AE Offset"}, {41, "AGC Max"},
        {44, "Focus"}, {45, "Zoom"}, {46, "Auto \n Focus"}, {47, "All \n Stop"},
        {48, "Tilt \nHold to reverse"}, {49, "Pan \nHold to reverse"}, {141, "Zoom Out"},
        {142, "Zoom In"}, {143, "Zoom \n In/Out \n Max"}, {144, "Off"}, {145, "Digital \n Zoom"},
        {50, "On"}, {51, "Enter"}, {60, "Back"},
        {52, "V Flip"}, {53, "H Flip"}, {54, "Infrared"}, {55, "Auto \n Infrared"}, {56, "Admin"},
        {57, "Cam Fcty Reset \n Hold 2 sec"}, {58, "Cam User Save"}, {59, "Save \n Current label"},
        {71, "Universal"}, {72, "QX71*"}, {73, "QX80* \n QX9** "}, {74, "QX81* \n QX91* "},
        {75, "QX620-06X"}, {76, "QX60-MK"},
        {78, "4K"}, {79, "UHD"}, {80, "1080i"}, {81, "1080p"}, {82, "720p"}, {83, "PAL"}, {84, "NTSC"},
        {86, "23.976 fps"}, {87, "24 fps"}, {88, "25 fps"}, {89, "29.97 fps"}, {90, "30 fps"},
        {91, "50 fps"}, {92, "59.94 fps"}, {93, "60 fps"},
        {95, "Save \n Profile"}, {96, "Copy \n Profile \n to Other(s)"}, {98, "save"}, {99, "load"},
        {222, "Sync profile \nto camera"}, {101, "Copy \n Profile \n to Selected"},
        {103, "Auto WB"}, {104, "ATW"}, {105, "Indoor"}, {106, "Outdoor"},
        {107, "Push Trigger \n (hold 2 sec)"},
        {109, "Basic \n Mode"}, {110, "Factory \n Reset \n (hold 2 sec)"}, {111, "Sync \n Camera(s)"},
        {112, "Baud \n Rate"}, {215, "Save \n Config \n to Udisk"},
        {114, "4800"}, {115, "9600 \n (default)"}, {116, "19200"}, {117, "38400"}, {118, "115200"},
        {120, "VISCA \nover RS485"}, {121, "VISCA \nover IP"}, {122, "Cancel"},
        {123, "Cancel"}, {124, "Choose"},
        {126, "Tilt"}, {127, "Reverse"}, {129, "Speed"}, {132, "Pan"}, {133, "Reverse"}, {135, "Speed"},
        {225, "Universal"}, {137, "QX610e"}, {138, "QX82* \n QX92* "}, {139, "QX610-18X"},
        {140, "QX620-18X"},
        {146, "Saturation"}, {147, "Hue"}, {148, "Shutter"}, {149, "Gain"}, {150, "AE Offset"},
        {151, "Gamma"}, {152, "Pedestal"}, {153, "White Clip"}, {154, "Detail"}, {155, "NR"},
        {156, "Zoom"}, {157, "Focus"}, {158, "Pan"}, {159, "Tilt"}, {160, "Dig Zoom"}, {161, "iris"},
        {162, "AGC Max"}, {163, "None"},
        {191, "Saturation"}, {192, "Hue"}, {193, "Shutter"}, {194, "Gain"}, {195, "AE Offset"},
        {196, "Gamma"}, {197, "Pedestal"}, {198, "White Clip"}, {199, "Detail"}, {200, "NR"},
        {201, "Zoom"}, {202, "Focus"}, {203, "Pan"}, {204, "Tilt"}, {205, "Dig Zoom"}, {206, "iris"},
        {207, "AGC Max"},
        {220, "DHCP ON"}, {221, "Set Current \nNetwork"},
    };
    for (const auto &f : fixed)
        t.insert(f.first, QString::fromUtf8(f.second));
    // Ids 185..190 share one caption, as do 208..213 below (the empty favourite placeholders of
    // the header constants).
    for (int id = 185; id <= 190; ++id)
        t.insert(id, QStringLiteral("Hold 2 sec"));
    for (int id = 208; id <= 213; ++id)
        t.insert(id, QStringLiteral("to set"));
    return t;
}

// x of the left and right columns, and the size of one grid card.
constexpr int kCol0 = 50;
constexpr int kCol1 = 230;
constexpr int kWide = 141;
constexpr int kHigh = 51;

// Two columns; row r. A read-out sits 20 px above its function button, which
// overlaps its lower part, so a value and its name read as one card.
QRect grid(int page, int col, int y)
{
    // The system page and both camera-model pages shift both columns 30 px to the right.
    const bool shifted = page == SystemPage || page == CamModelPage || page == CamModelPage2;
    const int x = (col == 0 ? kCol0 : kCol1) + (shifted ? 30 : 0);
    return {x, y, kWide, kHigh};
}

QRect plainGrid(int page, int position)
{
    // Positions 0..9 fill five rows of two, 14..17 two more rows.
    int index = position;
    // Example: position 15 becomes index 11, so column 1 and y = 270 + 70 * 5 = 620.
    if (position >= 14 && position <= 17)
        index = 10 + (position - 14);
    return grid(page, index % 2, 270 + 70 * (index / 2));
}

// Column and y of one position in a page-specific card layout.
struct Place {
    int position;
    int col;
    int y;
};

// A position missing from the list falls back to the plain grid; for example, WB position 9 lands
// in column 1 at y = 270 + 70 * 4 = 550.
QRect cardGrid(int page, int position, std::initializer_list<Place> places)
{
    for (const Place &p : places) {
        if (p.position == position)
            return grid(page, p.col, p.y);
    }
    return plainGrid(page, position);
}

}  // namespace

const std::vector<Entry> &pageEntries(int page)
{
    // Built on the first call; the language makes this static initialisation happen once, even
    // across threads.
    static const std::vector<std::vector<Entry>> pages = buildPages();
    static const std::vector<Entry> none;
    // A page number out of range gets an empty list instead of an out-of-bounds read.
    if (page < 0 || page >= kPageCount)
        return none;
    return pages[static_cast<size_t>(page)];
}

QString buttonText(int id)
{
    static const QHash<int, QString> texts = buildTexts();
    // Unknown ids yield an empty QString.
    return texts.value(id);
}

QString labelText(int labelId)
{
    switch (labelId) {
    case LabelSelectResolution:
        return QStringLiteral("Select Resolution");
    case LabelSelectFrameRate:
        return QStringLiteral("Select Frame Rate");
    case LabelViscaIp:
        return QStringLiteral("VISCA IP");
    case LabelTiltTest:
    case LabelPanTest:
        return QStringLiteral("Test with \n left knob");
    // LabelLinkMessage also lands here and has no fixed text.
    default:
        return {};
    }
}

QString pictureFile(int pictureId)
{
    switch (pictureId) {
    case PictureOsdLeft:
        return QStringLiteral("-04.png");
    case PictureOsdRight:
        return QStringLiteral("-03.png");
    case PictureDigitalZoom:
        return QStringLiteral("dzoom.png");
    default:
        return {};
    }
}

// These id lists are tested with contains, a linear search.
const std::vector<int> toggleButtonIds{10, 11, 23, 46, 50, 52, 53, 54, 55};
const std::vector<int> cameraDependentIds{1, 2, 6, 8};
const std::vector<int> readoutButtonIds{12, 13, 16, 24, 26, 27, 30, 31, 34,
                                        35, 39, 42, 43, 125, 128, 131, 134, 144};
const std::vector<int> backButtonIds{85, 94, 97, 100, 102, 108, 113, 119, 130, 136, 165, 167};
const std::vector<int> holdKeyButtonIds{18, 37, 48, 49, 57, 107, 110, 120};

bool contains(const std::vector<int> &list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The system, OSD, model, format, frame-rate, profile, link, IP search and network pages hide the
// knob read-outs.
bool showsKnobReadouts(int page)
{
    switch (page) {
    case WbPage:
    case ExpPage:
    case ZfPage:
    case AdvPage:
    case FavPage:
    case AwbModePage:
    case MaintenancePage:
    case BaudRatePage:
    case TiltSetupPage:
    case PanSetupPage:
    case FavPickPage1:
    case FavPickPage2:
    case FavPickPage3:
        return true;
    default:
        return false;
    }
}

QRect positionRect(int page, int position)
{
    // Knob positions 10..13 are resolved before the page is looked at, so they share one spot on
    // every page: 10 and 11 at y 720, and 12 and 13 at y 740.
    switch (position) {
    case 10:
        return {kCol0, 720, kWide, kHigh};
    case 11:
        return {kCol1, 720, kWide, kHigh};
    case 12:
        return {kCol0, 740, kWide, kHigh};
    case 13:
        return {kCol1, 740, kWide, kHigh};
    default:
        break;
    }
    switch (page) {
    case WbPage:
        // Paired cards overlap by 20 px: positions 2 and 3 at y 340 sit just above 4 and 5 at y
        // 360.
        return cardGrid(page, position, {{0, 0, 270}, {1, 1, 270}, {2, 0, 340}, {3, 1, 340}, {4, 0, 360},
                                         {5, 1, 360}, {14, 0, 430}, {15, 0, 450}, {8, 1, 450}});
    case ExpPage:
        // 20..23 (auto exposure) take the places of 3..6 (manual exposure).
        return cardGrid(page, position,
                        {{0, 0, 270}, {1, 1, 270}, {2, 1, 290}, {3, 0, 360}, {4, 1, 360}, {5, 0, 380},
                         {6, 1, 380}, {20, 0, 360}, {21, 1, 360}, {22, 0, 380}, {23, 1, 380},
                         {7, 0, 450}, {8, 1, 450}, {9, 0, 470}, {14, 1, 470}, {15, 0, 540},
                         {16, 1, 540}, {17, 0, 560}, {18, 1, 560}});
    case ZfPage:
        return cardGrid(page, position,
                        {{0, 0, 270}, {1, 1, 270}, {2, 0, 290}, {3, 1, 290}, {4, 0, 360}, {5, 1, 360},
                         {6, 0, 430}, {7, 1, 430}, {8, 0, 500}, {9, 1, 500}, {14, 0, 570},
                         {15, 1, 570}, {16, 1, 590}, {17, 0, 640}});
    case FavPage:
        return cardGrid(page, position,
                        {{0, 0, 270}, {1, 1, 270}, {2, 0, 340}, {3, 1, 340}, {4, 0, 360}, {5, 1, 360},
                         {6, 0, 430}, {7, 1, 430}, {8, 0, 450}, {9, 1, 450}, {14, 0, 520},
                         {15, 1, 520}, {16, 0, 540}, {17, 1, 540}});
    case TiltSetupPage:
    case PanSetupPage:
        // Position 3, the test label, sits in column 1 at y 230, above the first row at 270.
        return cardGrid(page, position, {{0, 0, 270}, {1, 0, 290}, {2, 1, 290}, {3, 1, 230},
                                         {4, 0, 360}, {5, 0, 380}, {6, 1, 380}});
    case OsdPage:
        switch (position) {
        case 0:
            return {160, 270, 160, kHigh};
        case 1:
            return {160, 340, 160, kHigh};
        case 2:
            return {110, 410, 80, 60};
        case 3:
            return {290, 410, 80, 60};
        case 4:
            return {160, 490, 160, kHigh};
        }
        // Any other OSD position falls through to the plain grid.
        break;
    case OutputFormatPage:
    case FrameRatePage: {
        // The heading label spans both columns at the top, and the buttons use a 62 px row pitch;
        // for example, frame-rate position 8 lands in column 0 at y 270 + 62 * 4 = 518.
        const int labelPos = page == OutputFormatPage ? 8 : 9;
        if (position == labelPos)
            return {95, 220, 290, 40};
        return grid(page, position % 2, 270 + 62 * (position / 2));
    }
    case ProfileSlotPage:
    case ProfileCopyPage:
        // Slot n sits at y 250 + 48n, so slot 6 sits at 538. Positions 7, 8 and 9 land at x 50,
        // 160 and 270 on y 590, and 14 gets a wide row at 660.
        if (position < kProfileSlots)
            return {110, 250 + 48 * position, 260, 42};
        if (position == 14)
            return {kCol0, 660, 320, kHigh};
        return {kCol0 + 110 * (position - 7), 590, 100, kHigh};
    case LinkTypePage:
        if (position == 3)
            return {kCol0, 480, 321, 60};
        // One column moved 90 px right: adjusted moves both edges, so the width stays 141.
        // Position 2 lands at x 140, y 410.
        return grid(page, 0, 270 + 70 * position).adjusted(90, 0, 90, 0);
    case IpSearchPage:
        switch (position) {
        case 0:
            return {kCol0, 270, 321, 40};
        case 3:
            return {kCol0, 320, 321, 40};
        case 1:
            return grid(page, 0, 390);
        case 2:
            return grid(page, 1, 390);
        }
        break;
    case ProfileMenuPage:
    case AwbModePage:
    case MaintenancePage:
    case BaudRatePage:
        // Plain two-column grid at a 70 px pitch, without the remapping of 14..17 that plainGrid
        // does.
        return grid(page, position % 2, 270 + 70 * (position / 2));
    default:
        break;
    }
    return plainGrid(page, position);
}

// Each entry lists the functions and read-outs of one knob on one menu. The two vectors need not
// have the same length: Z/F knob 1 has three functions and two read-outs, and the tilt and pan
// lists have no read-outs.
const std::vector<KnobList> &fixedKnobLists()
{
    static const std::vector<KnobList> lists{
        {WbPage, 1, {14, 17, 21}, {12, 16, 19}},
        {WbPage, 2, {15, 22}, {13, 20}},
        {ExpPage, 1, {28, 32, 36, 21, 40}, {26, 30, 34, 19, 38}},
        {ExpPage, 2, {25, 29, 33, 37, 22, 41}, {24, 27, 31, 35, 20, 39}},
        {ZfPage, 1, {44, 48, 21}, {42, 19}},
        {ZfPage, 2, {45, 49, 145, 22}, {43, 20}},
        {TiltSetupPage, 2, {129, 22}, {}},
        {PanSetupPage, 2, {135, 22}, {}},
    };
    return lists;
}

namespace {
// Pairs of (function button, value read-out); both lookups below scan this table linearly.
const std::pair<int, int> kReadouts[] = {{14, 12}, {15, 13}, {17, 16}, {21, 19}, {22, 20}, {25, 24},
                                         {28, 26}, {29, 27}, {32, 30}, {33, 31}, {36, 34}, {37, 35},
                                         {40, 38}, {41, 39}, {44, 42}, {45, 43}};
}

int readoutOf(int functionId)
{
    // Favourites and their placeholders 191..213 map by offset: 191 gives 168, and 208..213 give
    // 185..190.
    if (functionId >= kFavFirst && functionId <= kFavEmptyFirst + 5)
        return functionId - kFavReadoutOffset;
    for (const auto &r : kReadouts) {
        if (r.first == functionId)
            return r.second;
    }
    // -1 when the id is neither in the favourite range nor in the table.
    return -1;
}

// Only the table is searched, so a favourite read-out such as 168 returns -1.
int functionOfReadout(int readoutId)
{
    for (const auto &r : kReadouts) {
        if (r.second == readoutId)
            return r.first;
    }
    return -1;
}

FavPlace favPositions(int knob, int i)
{
    static const FavPlace k1[] = {{2, 4}, {6, 8}, {14, 16}};
    static const FavPlace k2[] = {{3, 5}, {7, 9}, {15, 17}};
    // i is clamped to 0..2, so a larger index reuses the third place, and any knob other than 1
    // takes the right-hand list; for example, knob 2 with i = 5 gives {15, 17}.
    const int c = std::clamp(i, 0, 2);
    return knob == 1 ? k1[c] : k2[c];
}

// Starts with a no-model entry, so it holds seven names against the six buttons 71..76.
const std::vector<QString> modelNames1{"no model", "Universal", "QX71*",  "QX80*/9**",
                                       "QX81*/91*", "QX620-06X", "QX60-MK"};
const std::vector<QString> modelNames2{"QX610e", "QX82*/92*", "QX610-18X", "QX620-18X", "Universal"};
const std::vector<QString> resolutionNames{"4K", "UHD", "1080i", "1080p", "720p", "PAL", "NTSC"};
const std::vector<QString> frameRateNames{"23.976 fps", "24 fps",    "25 fps",    "29.97 fps",
                                          "30 fps",     "50 fps",    "59.94 fps", "60 fps"};
const std::vector<QString> linkTypeNames{"ip", "485"};

}  // namespace pagemodel
