// What a page button does when clicked. The camera-changing actions are
// installed through buttonActionHook; this file keeps the dispatch, the page
// navigation and the knob selection, which the drawing depends on.
#include "mainwindow.h"

#include "displayformats.h"
#include "globals.h"
#include "pinlockpage.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

using namespace pagemodel;
namespace df = displayformat;

// Runs the installed action hook first and falls back to page navigation only when the hook is
// empty or returns false for the id. The button is redrawn through buttonstate in both cases, so a
// handled action and a navigation both end with the clicked button's look refreshed.
void MainWindow::handleButton(int buttonId)
{
    const bool handled = buttonActionHook && buttonActionHook(buttonId);
    if (!handled)
        navigate(buttonId);
    buttonstate(buttonId);
}

// pagechoose comes before pageinit because pageinit lays out the slot stacks and restyles the
// buttons of the page that was just chosen.
void MainWindow::showPage(int page)
{
    pagechoose(page);
    pageinit(page);
}

// Maps a button id to the page it opens. Ids not listed here do nothing, so every action that is
// not navigation must come from buttonActionHook.
void MainWindow::navigate(int id)
{
    switch (id) {
    case 0:
        // An IP link uses the second camera-model page, and every other link uses the first.
        showPage(viscatype == QLatin1String("ip") ? CamModelPage2 : CamModelPage);
        return;
    case 1:
        showPage(OutputFormatPage);
        return;
    case 2:
        showPage(ProfileMenuPage);
        return;
    case 11:
        // The WB menu click runs its own menu handling first (menu styles, knob housekeeping, WB
        // page shown). The auto-WB mode page then replaces the page that click showed.
        menuButton(WbPage)->click();
        showPage(AwbModePage);
        return;
    case 56:
        showPage(MaintenancePage);
        return;
    case 109:
        // Opens the PIN overlay for locking instead of showing a page.
        pinLockPage->openForLock();
        return;
    case 85:
    case 97:
    case 102:
        showPage(SystemPage);
        return;
    case 94:
        // Goes through page button 1's click, which enters handleButton again: the hook runs, then
        // this switch sends it to the output format page.
        pageButton(1)->click();
        return;
    case 100:
        // returnToAdv is one-shot. It is cleared after use, so the next press of 100 returns to
        // the system page unless something sets the flag again.
        showPage(returnToAdv ? AdvPage : SystemPage);
        returnToAdv = false;
        return;
    case 108:
        showPage(WbPage);
        return;
    case 112:
        showPage(BaudRatePage);
        return;
    case 113:
        showPage(AdvPage);
        return;
    case 119:
        showPage(MaintenancePage);
        return;
    case 123:
        showPage(LinkTypePage);
        return;
    case 130:
    case 136:
        showPage(ZfPage);
        return;
    case 164:
    case 167:
        showPage(FavPickPage2);
        return;
    case 165:
        showPage(FavPickPage1);
        return;
    case 166:
        showPage(FavPickPage3);
        return;
    default:
        return;
    }
}

// Records which function sits on knob 1 or knob 2 of each menu in the *clickedid globals. Ids with
// a fixed meaning are handled first. Every other id only counts while the favourites page is
// shown.
void MainWindow::applyKnobSelection(int id)
{
    auto setAll = [](std::initializer_list<int *> globals, int v) {
        for (int *g : globals)
            *g = v;
    };
    switch (id) {
    case 21:
        // Ids 21 and 22 clear knob 1 or knob 2 for all five menus at once.
        setAll({&wb1clickedid, &exp1clickedid, &zf1clickedid, &adv1clickedid, &fav1clickedid}, 0);
        return;
    case 22:
        setAll({&wb2clickedid, &exp2clickedid, &zf2clickedid, &adv2clickedid, &fav2clickedid}, 0);
        return;
    case 14:
        wb1clickedid = 1;
        return;
    case 17:
        wb1clickedid = 2;
        return;
    case 15:
        wb2clickedid = 1;
        return;
    case 28:
    case 32:
    case 36:
    case 40:
        // The slot follows the order of the ids. For example, id 36 gives exp1clickedid = 3.
        exp1clickedid = id == 28 ? 1 : id == 32 ? 2 : id == 36 ? 3 : 4;
        return;
    case 25:
    case 29:
    case 33:
    case 37:
    case 41:
        exp2clickedid = id == 25 ? 1 : id == 29 ? 2 : id == 33 ? 3 : id == 37 ? 4 : 5;
        return;
    case 44:
        zf1clickedid = 1;
        return;
    case 45:
        zf2clickedid = 1;
        return;
    case 145:
        // Zoom goes on knob 2 only while digital zoom is on; otherwise the knob is marked -1.
        zf2clickedid = flags.dzoomflag ? 3 : -1;
        return;
    default:
        break;
    }
    if (shownPage != FavPage)
        return;
    // On the favourites page, a press on a read-out (168–190) is shifted by kFavReadoutOffset to
    // the function it belongs to, so it counts as that function.
    int f = id;
    if (id >= 185 && id <= 190)
        f = id + kFavReadoutOffset;  // read-out of an empty favourite
    else if (id >= 168 && id <= 184)
        f = id + kFavReadoutOffset;
    // Anything outside the favourite function range, including the empty favourites, is ignored.
    if (f < kFavFirst || f > kFavEmptyFirst + 5)
        return;
    const df::CameraKind k = df::currentKind();
    // Refuses functions the current mode or model cannot use. 193, 194 and 206 are refused in auto
    // exposure. 195 is refused outside auto exposure and on QX82. 207 is refused outside auto
    // exposure. 197 is refused on QX71 or any IP link.
    const bool refused = ((f == 193 || f == 194 || f == 206) && flags.expautoflag) ||
                         (f == 195 && (!flags.expautoflag || k.is(df::model::kQX82))) ||
                         (f == 207 && !flags.expautoflag) ||
                         (f == 197 && (k.is(df::model::kQX71) || k.ip()));
    if (refused)
        return;
    // The 1-based index in the first favourite list picks the knob 1 slot. An id found in both
    // lists therefore always goes to knob 1.
    if (const int i = fav1ids.indexOf(f); i >= 0)
        fav1clickedid = i + 1;
    else if (const int j = fav2ids.indexOf(f); j >= 0)
        fav2clickedid = j + 1;
}
