// Per-page refresh: which positions a page shows, what the chosen model and
// link grey out, and the camera modes that showing WB or Exp re-sends.
#include "mainwindow.h"
#include "camcommand.h"

#include "displayformats.h"
#include "globals.h"
#include "mainwindowform.h"
#include "stylesheets.h"
#include "uiglobals.h"

#include "ctlcmd.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>

using namespace pagemodel;
namespace df = displayformat;
namespace mdl = displayformat::model;

namespace {
// True when the camera kind matches any of the listed models; an empty list gives false.
bool oneOf(const df::CameraKind &k, std::initializer_list<QString> models)
{
    return std::any_of(models.begin(), models.end(), [&k](const QString &m) { return k.is(m); });
}

}  // namespace

// Starts from the positions the page model lists, drops those the mode or model cannot use, and
// adds the knob read-out positions. The result is sorted because layoutPage searches it with
// binary_search.
std::vector<int> MainWindow::positionsShown(int page) const
{
    std::vector<int> shown;
    for (const Entry &e : pageEntries(page))
        shown.push_back(e.position);
    const df::CameraKind k = df::currentKind();
    auto without = [&shown](std::initializer_list<int> ps) {
        for (int p : ps)
            shown.erase(std::remove(shown.begin(), shown.end(), p), shown.end());
    };
    switch (page) {
    case ExpPage:
        // Auto exposure hides the manual positions 3–6, and manual exposure hides positions 20–23.
        if (flags.expautoflag)
            without({3, 4, 5, 6});
        else
            without({20, 21, 22, 23});
        break;
    case ZfPage:
        if (oneOf(k, {mdl::kUniversal, mdl::kQX620_06X, mdl::kQX610e, mdl::kQX82, mdl::kQX610_18X,
                      mdl::kQX620_18X}))
            without({5, 8, 9, 14, 15, 16, 17});
        else if (oneOf(k, {mdl::kQX71, mdl::kQX80, mdl::kQX81, mdl::kQX60MK}))
            without({0, 1, 2, 3, 4, 5});
        break;
    case OsdPage:
        // Position 4 stays on the OSD page only for these models or for the universal model over
        // IP.
        if (!(oneOf(k, {mdl::kQX610e, mdl::kQX610_18X, mdl::kQX620_18X}) || (k.is(mdl::kUniversal) && k.ip())))
            without({4});
        break;
    case FavPage:
        // The favourites page ignores the page model and uses this fixed set.
        shown = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17};
        break;
    case ProfileSlotPage:
        // Save mode hides positions 8 and 14; every other mode hides 7.
        if (profileSaveMode)
            without({8, 14});
        else
            without({7});
        break;
    case pagemodel::NetworkPage:
        without({1});
        break;
    default:
        break;
    }
    if (showsKnobReadouts(page))
        shown.insert(shown.end(), std::begin(kKnobPositions), std::end(kKnobPositions));
    std::sort(shown.begin(), shown.end());
    return shown;
}

// Every position stack gets this page's rectangle, and it stays visible only when its position is
// among those shown.
void MainWindow::layoutPage(int page)
{
    const std::vector<int> shown = positionsShown(page);
    for (int k = 0; k < kPositionCount; ++k) {
        QStackedWidget *stack = slotStacks[k];
        stack->setGeometry(positionRect(page, k));
        // Widgets inserted after the stack was last resized keep their own size otherwise.
        if (QWidget *w = stack->currentWidget())
            w->setGeometry(stack->rect());
        stack->setVisible(std::binary_search(shown.begin(), shown.end(), k));
    }
}

// campresetflag is true only while the system page is shown. The layout runs first, then the menu
// column's visibility, then the per-page styling and camera commands.
void MainWindow::pageinit(int page)
{
    campresetflag = page == SystemPage;
    layoutPage(page);

    const QList<QPushButton *> column{ui->wb, ui->exp, ui->zf, ui->osd, ui->adv, ui->fav, ui->help};
    // Pages not listed here leave the menu column and network button as the previous page left
    // them.
    switch (page) {
    case SystemPage:
    case CamModelPage:
    case OutputFormatPage:
    case FrameRatePage:
    case ProfileMenuPage:
    case ProfileSlotPage:
    case ProfileCopyPage:
    case IpSearchPage:
    case CamModelPage2:
        for (QPushButton *b : column)
            b->hide();
        ui->network->hide();
        break;
    case LinkTypePage:
        for (QPushButton *b : column)
            b->hide();
        ui->network->show();
        break;
    case WbPage:
    case AdvPage:
        for (QPushButton *b : column)
            b->show();
        ui->network->hide();
        break;
    default:
        break;
    }

    const df::CameraKind k = df::currentKind();
    const bool ip = k.ip();
    // Normal look of a function button: selected while it is on a knob.
    auto function = [this](int id) { setButton(id, isKnobSelected(id) ? style::kSelected : style::kNormal, true); };
    // Normal look of a read-out: enabled only while its function is on a knob.
    auto readout = [this](int id) {
        // A negative result means the read-out has no function, so it stays disabled.
        const int f = functionOfReadout(id);
        setButton(id, style::kReadout, f >= 0 && isKnobSelected(f));
    };
    auto grey = [this](int id) { setButton(id, style::kUnavailable, false); };
    auto greyReadout = [this](int id) { setButton(id, style::kReadoutUnavailable, false); };
    // Models that get the 3F 0401 image-adjust command before the WB or exposure commands.
    auto ipSetFirst = [&k]() {
        return oneOf(k, {mdl::kQX610e, mdl::kQX610_18X, mdl::kQX620_18X}) || (k.is(mdl::kUniversal) && k.ip());
    };

    switch (page) {
    case WbPage:
        setText(11, QStringLiteral("Auto"));
        // Button 18 is greyed on QX71 and on any IP link.
        if (k.is(mdl::kQX71) || ip)
            grey(18);
        else
            setButton(18, style::kNormal, true);
        if (k.is(mdl::kQX82)) {
            grey(15);
            greyReadout(13);
        } else {
            function(15);
            readout(13);
        }
        // The command sends are spaced by delay calls: 200 ms before the optional image adjust and
        // 200 ms before the auto-WB command.
        if (ipSetFirst()) {
            delay(200);
            sendImageAdjust(CTL_SET_3F_0401);
        }
        delay(200);
#ifdef HAVE_VOREL_PANEL_CONTROL
        if (gController)
            gController->cam_autoWhiteBalance(flags.wbautoflag, 1, flags.wbautoflag ? autowbmode : 0);
#endif
        break;
    case ExpPage:
        setText(23, QStringLiteral("Auto"));
        setText(37, QStringLiteral("Pedestal \nHold for R&&B"));
        // For this model group, 25 and 24 are restyled only in manual exposure; in auto they keep
        // their previous look.
        if (oneOf(k, {mdl::kUniversal, mdl::kQX620_06X, mdl::kQX610_18X, mdl::kQX620_18X})) {
            if (!flags.expautoflag) {
                function(25);
                readout(24);
            }
        } else if (oneOf(k, {mdl::kQX71, mdl::kQX80, mdl::kQX81, mdl::kQX60MK, mdl::kQX610e, mdl::kQX82})) {
            grey(25);
            greyReadout(24);
        }
        // Buttons 36 and 37, and their read-outs 34 and 35 below, are greyed on QX71 or any IP
        // link.
        for (int id : {36, 37}) {
            if (k.is(mdl::kQX71) || ip)
                grey(id);
            else
                function(id);
        }
        for (int id : {34, 35}) {
            if (k.is(mdl::kQX71) || ip)
                greyReadout(id);
            else
                readout(id);
        }
        // QX82 greys 40, 41 and read-outs 38 and 39. Other models restore only 40 and 38 and leave
        // 41 and 39 as they were.
        if (k.is(mdl::kQX82)) {
            grey(40);
            grey(41);
            greyReadout(38);
            greyReadout(39);
        } else {
            function(40);
            readout(38);
        }
        if (ipSetFirst()) {
            delay(200);
            sendImageAdjust(CTL_SET_3F_0401);
        }
        delay(300);
        // After 300 ms, the exposure mode matching expautoflag is sent.
        sendImageAdjust(flags.expautoflag ? CTL_AE_AUTO : CTL_AE_MANUAL);
        break;
    case ZfPage: {
        // Buttons 48 and 49 are greyed over IP; otherwise they show selected while on a knob.
        for (int id : {48, 49}) {
            if (ip)
                grey(id);
            else
                setButton(id, isKnobSelected(id) ? style::kSelected : style::kNormal, true);
        }
        if (oneOf(k, {mdl::kQX610e, mdl::kQX82})) {
            grey(44);
            grey(46);
            greyReadout(42);
        } else {
            readout(42);
            // When 44 is on a knob or zoom/focus is in auto, its current look is kept and the
            // button is only re-enabled.
            if (!isKnobSelected(44) && !flags.zfautoflag)
                setButton(44, style::kNormal, true);
            else
                pageButton(44)->setEnabled(true);
            if (!flags.zfautoflag)
                setButton(46, style::kNormal, true);
            else
                pageButton(46)->setEnabled(true);
        }
        if (k.is(mdl::kQX82)) {
            grey(45);
            greyReadout(43);
        } else {
            function(45);
            readout(43);
        }
        // The digital zoom buttons 141–143 depend on dzoomflag only for these models; other models
        // leave them untouched.
        if (oneOf(k, {mdl::kQX71, mdl::kQX80, mdl::kQX81, mdl::kQX60MK})) {
            for (int id : {141, 142, 143}) {
                if (flags.dzoomflag)
                    setButton(id, style::kNormal, true);
                else
                    grey(id);
            }
        }
        if (k.is(mdl::kQX610e) || (k.is(mdl::kUniversal) && ip))
            sendImageAdjust(CTL_DZOOM_ON_2);
        break;
    }
    case OsdPage:
        setButton(50, style::kNormal, true);
        break;
    case AdvPage:
        // Button 54 is disabled while auto infrared is on. With no model (kNone), 54 and 55 keep
        // their previous look.
        if (oneOf(k, {mdl::kQX71, mdl::kQX610e})) {
            grey(54);
            grey(55);
        } else if (!k.is(mdl::kNone)) {
            setButton(54, flags.infflag ? style::kSelected : style::kNormal, !flags.autoinfflag);
            setButton(55, flags.autoinfflag ? style::kSelected : style::kNormal, true);
        }
        if (ip)
            grey(58);
        else
            setButton(58, style::kNormal, true);
        // On QX82, 55 is greyed here even though the infrared branch above may have enabled it.
        if (k.is(mdl::kQX82)) {
            grey(55);
            grey(57);
        } else {
            setButton(57, style::kNormal, true);
        }
        break;
    case FavPage:
        setText(11, QStringLiteral("Auto WB"));
        setText(23, QStringLiteral("Auto Exp"));
        drawFavPage();
        break;
    case AwbModePage:
        // When autowbmode is 0, button 103 keeps its current style and is only enabled.
        if (oneOf(k, {mdl::kQX71, mdl::kQX80, mdl::kQX60MK}))
            grey(103);
        else if (autowbmode != 0)
            setButton(103, style::kNormal, true);
        else
            pageButton(103)->setEnabled(true);
        break;
    case LinkTypePage:
        // Button 122 is greyed on slot 1 unless set-up or copy mode is on.
        if (currentSlot == 1 && !setupMode && !profileCopyMode)
            grey(122);
        else
            setButton(122, style::kNormal, true);
        break;
    default:
        break;
    }
}

// Sets styles only, not enabled state. Manual exposure is judged by whether button 28 is enabled,
// not by flags.expautoflag.
void MainWindow::drawFavPage()
{
    const df::CameraKind k = df::currentKind();
    auto function = [this](int id) { setButtonStyle(id, isKnobSelected(id) ? style::kSelected : style::kNormal); };
    auto grey = [this](int id) { setButtonStyle(id, style::kUnavailable); };
    const bool manual = pageButton(28)->isEnabled();
    // In manual, 193, 194 and 206 are usable with read-outs 170, 171 and 183, while 195 and 207
    // and their read-outs 172 and 184 are greyed. The auto branch reverses this, except that QX82
    // greys both groups.
    if (manual) {
        for (int id : {193, 194, 206})
            function(id);
        for (int id : {170, 171, 183})
            setButtonStyle(id, style::kReadout);
        grey(195);
        grey(207);
        setButtonStyle(172, style::kReadoutUnavailable);
        setButtonStyle(184, style::kReadoutUnavailable);
    } else {
        for (int id : {193, 194, 206})
            grey(id);
        for (int id : {170, 171, 183})
            setButtonStyle(id, style::kReadoutUnavailable);
        if (k.is(mdl::kQX82)) {
            grey(195);
            grey(207);
            setButtonStyle(172, style::kReadoutUnavailable);
            setButtonStyle(184, style::kReadoutUnavailable);
        } else {
            function(195);
            function(207);
            setButtonStyle(172, style::kReadout);
            setButtonStyle(184, style::kReadout);
        }
    }
    // Function 197 and its read-out 174 are unavailable on QX71 or any IP link.
    if (k.is(mdl::kQX71) || k.ip()) {
        grey(197);
        setButtonStyle(174, style::kReadoutUnavailable);
    } else {
        function(197);
        setButtonStyle(174, style::kReadout);
    }
    // Draws every other favourite in either list as a function. Ids styled above are skipped so
    // their greying stays; an id in both lists is drawn twice with the same result.
    for (int f : fav1ids + fav2ids) {
        if (f >= kFavFirst && f <= kFavLast && f != 193 && f != 194 && f != 195 && f != 197 && f != 206 &&
            f != 207)
            function(f);
    }
}
