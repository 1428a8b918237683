// Drawing of page buttons: initial styles, display values and their texts,
// redraw codes from the knob handlers, and the drawing after an action.
#include "mainwindow.h"

#include "camdevice.h"
#include "displayformats.h"
#include "globals.h"
#include "mainwindowform.h"
#include "networkpage.h"
#include "profilenamepage.h"
#include "stylesheets.h"
#include "uiglobals.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QStackedWidget>

using namespace pagemodel;
namespace df = displayformat;

namespace {

// Redraw code (the function id of a value) -> its page read-out and Fav read-out.
struct Redraw {
    int code;
    int pageReadout;
    int favReadout;
};
// Each row ties a function id to its page read-out and its Fav read-out. For example, code 14
// writes the same text to buttons 12 and 168. All Fav read-outs fall in 168 to 184, the range
// buttoninit styles as read-outs.
constexpr Redraw kRedraws[] = {{14, 12, 168}, {15, 13, 169}, {17, 16, 176}, {25, 24, 183}, {28, 26, 170},
                               {29, 27, 171}, {32, 30, 173}, {33, 31, 177}, {36, 34, 175}, {37, 35, 174},
                               {40, 38, 172}, {41, 39, 184}, {44, 42, 179}, {45, 43, 178}};

// Linear scan; null for any code not in the table, which slot_revdata uses to choose its path.
const Redraw *findRedraw(int code)
{
    for (const Redraw &r : kRedraws) {
        if (r.code == code)
            return &r;
    }
    return nullptr;
}

// Null when no camera is current. Every caller that reads state returns early in that case.
const Cam_StateInfo *record()
{
    return gCurrentCam ? &gCurrentCam->info.state : nullptr;
}

}  // namespace

// Unknown ids are ignored. The style text is resolved through style::resolved before use.
void MainWindow::setButton(int id, const char *styleText, bool enabled)
{
    if (QAbstractButton *b = buttonGroup->button(id)) {
        b->setStyleSheet(style::resolved(styleText));
        b->setEnabled(enabled);
    }
}

void MainWindow::setButtonStyle(int id, const char *styleText)
{
    if (QAbstractButton *b = buttonGroup->button(id))
        b->setStyleSheet(style::resolved(styleText));
}

void MainWindow::setText(int id, const QString &text)
{
    if (QAbstractButton *b = buttonGroup->button(id))
        b->setText(text);
}

// The first matching branch wins, so order matters: an id in cameraDependentIds is greyed and
// disabled even if it also lies in a later range. Ids 185 to 190 look unavailable but stay
// enabled, so a tap on an empty Fav read-out still arrives (see drawKnobSelection). Anything
// unmatched gets the normal style, enabled.
void MainWindow::buttoninit(int id)
{
    QAbstractButton *b = buttonGroup->button(id);
    if (!b)
        return;
    b->setFocusPolicy(Qt::NoFocus);
    if (contains(cameraDependentIds, id))
        setButton(id, style::kUnavailable, false);
    else if (id == 4 || id == 5)
        setButton(id, style::kReadout, true);
    else if (id == 7 || id == 10)
        setButton(id, style::kSelected, true);
    else if (contains(readoutButtonIds, id) || (id >= 168 && id <= 184))
        setButton(id, style::kReadout, false);
    else if (id == 19)
        setButton(id, style::kKnob1Value, false);
    else if (id == 20)
        setButton(id, style::kKnob2Value, false);
    else if (id == 38)
        setButton(id, style::kReadoutUnavailable, false);
    else if (id == 40)
        setButton(id, style::kUnavailable, false);
    else if (contains(backButtonIds, id))
        setButton(id, style::kBackArrow, true);
    else if (id == 164 || id == 166)
        setButton(id, style::kNextArrow, true);
    else if (id >= 185 && id <= 190)
        setButton(id, style::kReadoutUnavailable, true);
    else if (id >= 208 && id <= 213)
        setButton(id, style::kUnavailable, true);
    else
        setButton(id, style::kNormal, true);
}

// Copies every displayed value from the current camera's state into the values cache. Saturation,
// hue, gain, gamma, noise reduction and AGC are converted according to the camera kind. Nothing
// changes when no camera is current. The read-out text comes from this cache, so this must run
// before settextinit.
void MainWindow::dataexchange()
{
    const Cam_StateInfo *s = record();
    if (!s)
        return;
    const df::CameraKind k = df::currentKind();
    values.satdataint = df::saturationValue(k, s->saturation);
    values.huedataint = df::hueValue(k, s->hue);
    values.detdataint = s->aperture;
    values.reddataint = s->rGain;
    values.bluedataint = s->bGain;
    values.irisdatafloat = static_cast<float>(s->irisIndex);
    values.shudatafloat = static_cast<float>(s->shutterIndex);
    // The previous cached gain is passed in, so the conversion can depend on it.
    values.gaindatafloat = df::gainValue(k, s->gainLevel, values.gaindatafloat);
    values.gamdatafloat = df::gammaValue(k, s->gamma);
    values.nrdataint = df::nrValue(k, *s);
    values.whidataint = s->value7E0446;
    values.peddataint = s->value7E0445;
    values.aeodatafloat = s->expComp;
    values.agcdatafloat = df::agcValue(k, s->value2C);
    values.focdataint = s->focusPosition;
    values.zoomdataint = s->zoomPosition;
    values.redpeddataint = s->value7E0146;
    values.bluepeddataint = s->value7E0145;
    values.tiltdata = QString::number(s->tiltValue);
    values.pandata = QString::number(s->panValue);
    values.tiltspeeddataint = s->tiltSpeedLevel;
    values.panspeeddataint = s->panSpeedLevel;
}

// Formats only the cached values, never camera state. The handled codes are exactly the kRedraws
// codes. Iris and shutter are stored as floats but are table indices, so they are cast back to
// int. Any other code gives an empty string.
QString MainWindow::readoutText(int code) const
{
    const df::CameraKind k = df::currentKind();
    switch (code) {
    case 14:
        return QString::number(values.satdataint);
    case 15:
        return QString::number(values.huedataint);
    case 17:
        return QString::number(values.detdataint);
    case 25:
        return df::irisText(k, static_cast<int>(values.irisdatafloat));
    case 28:
        return df::shutterText(k, static_cast<int>(values.shudatafloat));
    case 29:
        return df::gainText(k, values.gaindatafloat);
    case 32:
        return df::gammaText(k, values.gamdatafloat);
    case 33:
        return df::nrText(k, values.nrdataint);
    case 36:
        return df::whiteClipText(values.whidataint);
    case 37:
        return QString::number(values.peddataint);
    case 40:
        return df::aeOffsetText(values.aeodatafloat);
    case 41:
        return df::agcText(k, values.agcdatafloat);
    case 44:
        return QString::number(values.focdataint);
    case 45:
        return QString::number(values.zoomdataint);
    default:
        return {};
    }
}

// Sets static texts first, then the fixed overrides, then the value read-outs from the cache.
// Later writes win: for example, 50 ends as "On" even if buttonText gives it something else.
void MainWindow::settextinit()
{
    for (int id = 0; id <= kWiredButtonLast; ++id) {
        const QString t = buttonText(id);
        if (!t.isEmpty())
            setText(id, t);
    }
    // Written unconditionally, so an empty buttonText clears these ids, unlike the wired range
    // above.
    for (int id = 185; id <= 213; ++id)
        setText(id, buttonText(id));
    setText(222, buttonText(222));
    // Back and next arrows are drawn by style, so their text is cleared.
    for (int id : backButtonIds)
        setText(id, QString());
    for (int id = 164; id <= 167; ++id)
        setText(id, QString());
    setText(4, RCPid);
    setText(5, camid);
    setText(11, QStringLiteral("Auto"));
    setText(23, QStringLiteral("Auto"));
    setText(21, QStringLiteral("RED"));
    setText(22, QStringLiteral("BLUE"));
    setText(144, QStringLiteral("Off"));
    setText(50, QStringLiteral("On"));
    setText(220, QStringLiteral("DHCP ON"));

    // Page and Fav read-outs get identical text so the two stay in step.
    for (const Redraw &r : kRedraws) {
        const QString t = readoutText(r.code);
        setText(r.pageReadout, t);
        setText(r.favReadout, t);
    }
    setText(19, QString::number(values.reddataint));
    setText(20, QString::number(values.bluedataint));
    setText(125, values.tiltdata);
    setText(181, values.tiltdata);
    setText(131, values.pandata);
    setText(180, values.pandata);
    setText(128, QString::number(values.tiltspeeddataint));
    setText(134, QString::number(values.panspeeddataint));
    setText(182, QString());

    // Default profile names are written only when profiles are not synced from the camera.
    if (!syncProfileToCamera) {
        const QStringList names{"41", "42", "43", "44", "45", "T", "Profile7"};
        for (int i = 0; i < kProfileSlots; ++i)
            profileRadioGroup->button(i)->setText(names.at(i));
    }
    for (int i = 0; i < kProfileSlots; ++i)
        profileCheckGroup->button(i)->setText(i == 1 ? QStringLiteral("(not set) ") : QStringLiteral("(not set)"));
}

// Refreshes just the one cached value for `code`, then rewrites both of its read-outs. Every case
// in the switch has a kRedraws row, so r is found for any code that gets past the switch. Other
// codes return first.
void MainWindow::redrawValue(int code)
{
    const Cam_StateInfo *s = record();
    if (!s)
        return;
    const df::CameraKind k = df::currentKind();
    switch (code) {
    case 14:
        values.satdataint = df::saturationValue(k, s->saturation);
        break;
    case 15:
        values.huedataint = df::hueValue(k, s->hue);
        break;
    case 17:
        values.detdataint = s->aperture;
        break;
    case 25:
        values.irisdatafloat = static_cast<float>(s->irisIndex);
        break;
    case 28:
        values.shudatafloat = static_cast<float>(s->shutterIndex);
        break;
    case 29:
        values.gaindatafloat = df::gainValue(k, s->gainLevel, values.gaindatafloat);
        break;
    case 32:
        values.gamdatafloat = df::gammaValue(k, s->gamma);
        break;
    case 33:
        values.nrdataint = df::nrValue(k, *s);
        break;
    case 36:
        values.whidataint = s->value7E0446;
        break;
    case 37:
        values.peddataint = s->value7E0445;
        break;
    case 40:
        values.aeodatafloat = s->expComp;
        break;
    case 41:
        values.agcdatafloat = df::agcValue(k, s->value2C);
        break;
    case 44:
        values.focdataint = s->focusPosition;
        break;
    case 45:
        values.zoomdataint = s->zoomPosition;
        break;
    default:
        return;
    }
    const Redraw *r = findRedraw(code);
    const QString t = readoutText(code);
    setText(r->pageReadout, t);
    setText(r->favReadout, t);
}

// Dispatch runs in this order: table codes redraw a value. 21 and 22 refresh the WB knob value. 46
// and 47 reformat the RCP and camera ids and the status line. 50 and 51 go to the profile-name
// page, and 52 to 59 go to the network page, each only if that page exists. Only 21 and 22 need a
// current camera.
void MainWindow::slot_revdata(int buttonid)
{
    if (findRedraw(buttonid)) {
        redrawValue(buttonid);
        return;
    }
    const Cam_StateInfo *s = record();
    switch (buttonid) {
    case 21:
        if (!s)
            return;
        // pedflag picks pedestal over gain for the same read-out. With pedflag set, 19 shows
        // value7E0146; otherwise it shows rGain.
        if (pedflag) {
            values.redpeddataint = s->value7E0146;
            setText(19, QString::number(values.redpeddataint));
        } else {
            values.reddataint = s->rGain;
            setText(19, QString::number(values.reddataint));
        }
        return;
    case 22:
        if (!s)
            return;
        if (pedflag) {
            values.bluepeddataint = s->value7E0145;
            setText(20, QString::number(values.bluepeddataint));
        } else {
            values.bluedataint = s->bGain;
            setText(20, QString::number(values.bluedataint));
        }
        return;
    case 46:
        RCPid = df::rcpIdText(RCPidint);
        setText(4, RCPid);
        writeStatusLineSpaced();
        return;
    case 47:
        camid = QString::number(camidint);
        setText(5, camid);
        writeStatusLineSpaced();
        return;
    default:
        break;
    }
    if ((buttonid == 50 || buttonid == 51) && profileNamePage)
        profileNamePage->slot_revdata(buttonid);
    else if (buttonid >= 52 && buttonid <= 59 && networkPage)
        networkPage->slot_revdata(buttonid);
}

// A selection global holds a 1-based index into the knob's function list; 0 or anything past the
// end means nothing is selected. For example, wb1clickedid = 2 selects the second WB knob-1
// function.
bool MainWindow::isKnobSelected(int id) const
{
    auto selectedIn = [this, id](int menu, int knob, int sel) {
        const QList<QAbstractButton *> &l = knobFunctions(menu, knob);
        return sel >= 1 && sel <= l.size() && l.at(sel - 1) == buttonGroup->button(id);
    };
    return selectedIn(WbPage, 1, wb1clickedid) || selectedIn(WbPage, 2, wb2clickedid) ||
           selectedIn(ExpPage, 1, exp1clickedid) || selectedIn(ExpPage, 2, exp2clickedid) ||
           selectedIn(ZfPage, 1, zf1clickedid) || selectedIn(ZfPage, 2, zf2clickedid) ||
           selectedIn(FavPage, 1, fav1clickedid) || selectedIn(FavPage, 2, fav2clickedid);
}

namespace {
// The knob-selection global of a page and knob; null where the page has none.
int *selectionGlobal(int menu, int knob)
{
    // Returns a pointer so callers read the current selection, not a copy taken earlier.
    switch (menu) {
    case WbPage:
        return knob == 1 ? &wb1clickedid : &wb2clickedid;
    case ExpPage:
        return knob == 1 ? &exp1clickedid : &exp2clickedid;
    case ZfPage:
        return knob == 1 ? &zf1clickedid : &zf2clickedid;
    case FavPage:
        return knob == 1 ? &fav1clickedid : &fav2clickedid;
    default:
        return nullptr;
    }
}
}  // namespace

// For each knob whose list holds the tapped button, all function looks and read-outs are reset,
// then the selected function is highlighted and its read-out enabled. The menu is Fav when that
// page is up, otherwise menuid1. Knobs that do not contain the tapped button are left untouched.
void MainWindow::drawKnobSelection(int id)
{
    const int menu = shownPage == FavPage ? FavPage : menuid1;
    QAbstractButton *tapped = buttonGroup->button(id);
    // A tap on an empty favourite's read-out selects like its function button.
    if (menu == FavPage && id >= 185 && id <= 190)
        tapped = buttonGroup->button(id + kFavReadoutOffset);
    for (int knob = 1; knob <= 2; ++knob) {
        const QList<QAbstractButton *> &functions = knobFunctions(menu, knob);
        // Taps on buttons outside a knob's list change nothing on that knob.
        if (!functions.contains(tapped))
            continue;
        for (QAbstractButton *f : functions) {
            const int fid = buttonGroup->id(f);
            // A greyed function keeps its look: this camera cannot do it.
            if (f->isEnabled() && fid != 21 && fid != 22)
                f->setStyleSheet(style::resolved(style::kNormal));
            // A negative result from readoutOf means the function has no read-out. The WB values
            // 19 and 20 and the empty-Fav read-outs 185 to 190 stay enabled.
            const int r = readoutOf(fid);
            if (r >= 0 && r != 19 && r != 20 && !(r >= 185 && r <= 190))
                buttonGroup->button(r)->setEnabled(false);
        }
        const int *sel = selectionGlobal(menu, knob);
        // With no valid selection, the knob is left with every function normal and every read-out
        // disabled.
        if (!sel || *sel < 1 || *sel > functions.size())
            continue;
        QAbstractButton *chosen = functions.at(*sel - 1);
        const int cid = buttonGroup->id(chosen);
        // The gain functions 21 and 22 keep the look buttonstate gave them and are not highlighted
        // here.
        if (cid == 21 || cid == 22)
            continue;
        chosen->setStyleSheet(style::resolved(style::kSelected));
        if (const int r = readoutOf(cid); r >= 0)
            buttonGroup->button(r)->setEnabled(true);
    }
}

void MainWindow::drawToggle(int id, bool on)
{
    setButtonStyle(id, on ? style::kSelected : style::kNormal);
}

// The WB knob values show "Auto" while auto white balance is on, otherwise the cached red and blue
// gains.
void MainWindow::updateKnobDefaults()
{
    if (flags.wbautoflag) {
        setText(19, QStringLiteral("Auto"));
        setText(20, QStringLiteral("Auto"));
    } else {
        setText(19, QString::number(values.reddataint));
        setText(20, QString::number(values.bluedataint));
    }
}

// Applies the knob selection, redraws whatever the tapped id affects, then draws plain toggles.
// drawKnobSelection runs last, so its normal and selected looks override styles set here for
// function buttons in the tapped knob's list.
void MainWindow::buttonstate(int id)
{
    applyKnobSelection(id);
    const df::CameraKind k = df::currentKind();
    // True if the current camera kind matches any listed model.
    auto model = [&k](std::initializer_list<QString> ms) {
        for (const QString &m : ms) {
            if (k.is(m))
                return true;
        }
        return false;
    };

    switch (id) {
    // Manual WB is drawn only while wbmanuflag is set. Enabled presets 103 to 107 drop their
    // highlight, the gain functions come back, and 19 and 20 show gains again.
    case 10:
        if (!flags.wbmanuflag)
            break;
        drawToggle(10, true);
        drawToggle(11, false);
        for (int m = 103; m <= 107; ++m) {
            if (buttonGroup->button(m)->isEnabled())
                setButtonStyle(m, style::kNormal);
        }
        setButton(21, style::kNormal, true);
        setButton(22, style::kNormal, true);
        setText(19, QString::number(values.reddataint));
        setText(20, QString::number(values.bluedataint));
        buttonGroup->button(19)->setEnabled(true);
        buttonGroup->button(20)->setEnabled(true);
        break;
    // Auto WB and presets 103 to 106 share this path and draw only while wbautoflag is set. Auto
    // (11) is always highlighted, plus the tapped preset. The gain functions and values are greyed
    // and read "Auto".
    case 11:
    case 103:
    case 104:
    case 105:
    case 106:
        if (!flags.wbautoflag)
            break;
        drawToggle(11, true);
        drawToggle(10, false);
        if (id != 11)
            setButtonStyle(id, style::kSelected);
        setButton(21, style::kUnavailable, false);
        setButton(22, style::kUnavailable, false);
        setText(19, QStringLiteral("Auto"));
        setText(20, QStringLiteral("Auto"));
        buttonGroup->button(19)->setEnabled(false);
        buttonGroup->button(20)->setEnabled(false);
        break;
    // In auto exposure, shutter (28), gain (29) and their read-outs are disabled. Iris (25 and 24)
    // is disabled only on the listed models. On QX82, AE offset (40) and AGC (41) are also
    // disabled; elsewhere they become usable, and their read-outs are enabled only while selected.
    // Manual exposure reverses this and always disables 40 and 41.
    case 23: {
        const bool irisModel = model({df::model::kUniversal, df::model::kQX620_06X, df::model::kQX610_18X,
                                      df::model::kQX620_18X});
        if (flags.expautoflag) {
            drawToggle(23, true);
            for (int b : {28, 29})
                setButton(b, style::kUnavailable, false);
            for (int b : {26, 27})
                setButton(b, style::kReadoutUnavailable, false);
            if (irisModel) {
                setButton(25, style::kUnavailable, false);
                setButton(24, style::kReadoutUnavailable, false);
            }
            if (k.is(df::model::kQX82)) {
                setButton(40, style::kUnavailable, false);
                setButton(41, style::kUnavailable, false);
                setButton(38, style::kReadoutUnavailable, false);
                setButton(39, style::kReadoutUnavailable, false);
            } else {
                setButton(40, isKnobSelected(40) ? style::kSelected : style::kNormal, true);
                setButton(41, isKnobSelected(41) ? style::kSelected : style::kNormal, true);
                setButton(38, style::kReadout, isKnobSelected(40));
                setButton(39, style::kReadout, isKnobSelected(41));
            }
            // The Exp layout is redone only if that page is on screen.
            if (shownPage == ExpPage)
                layoutPage(ExpPage);
        } else {
            drawToggle(23, false);
            for (int b : {25, 28, 29})
                setButton(b, isKnobSelected(b) ? style::kSelected : style::kNormal, true);
            for (int b : {24, 26, 27})
                setButton(b, style::kReadout, true);
            setButton(40, style::kUnavailable, false);
            setButton(41, style::kUnavailable, false);
            setButton(38, style::kReadoutUnavailable, false);
            setButton(39, style::kReadoutUnavailable, false);
            if (shownPage == ExpPage)
                layoutPage(ExpPage);
        }
        break;
    }
    case 46:
        // In auto, focus (44) takes the unavailable look but stays enabled, while its read-out 42
        // is disabled.
        if (flags.zfautoflag) {
            drawToggle(46, true);
            setButton(44, style::kUnavailable, true);
            setButton(42, style::kReadoutUnavailable, false);
        } else {
            drawToggle(46, false);
            setButton(44, isKnobSelected(44) ? style::kSelected : style::kNormal, true);
            setButton(42, style::kReadout, true);
        }
        break;
    case 55:
        drawToggle(55, flags.autoinfflag);
        // Auto-infinity clears infflag and disables 54. Turning it off re-enables 54 without
        // restyling it.
        if (flags.autoinfflag) {
            flags.infflag = false;
            setButton(54, style::kNormal, false);
        } else {
            buttonGroup->button(54)->setEnabled(true);
        }
        break;
    case 145:
        // Buttons 141 to 143 follow the digital-zoom flag, and 144 shows On or Off.
        for (int b : {141, 142, 143})
            setButton(b, flags.dzoomflag ? style::kNormal : style::kUnavailable, flags.dzoomflag);
        setText(144, flags.dzoomflag ? QStringLiteral("On") : QStringLiteral("Off"));
        drawToggle(145, flags.dzoomflag);
        break;
    case 121:
        if (auto *l = qobject_cast<QLabel *>(fixedLabels.value(LabelLinkMessage))) {
            l->setText(QStringLiteral("Searching VISCA IP ......"));
            l->show();
        }
        break;
    case 220:
        if (networkPage)
            networkPage->buttonstate220();
        break;
    default:
        break;
    }

    // Plain toggles: selected while their mode is on.
    switch (id) {
    // This second switch runs for every id after the first, drawing toggles whose look depends
    // only on a flag.
    case 50:
        drawToggle(50, flags.osdonflag);
        break;
    case 52:
        drawToggle(52, flags.vflipflag);
        break;
    case 53:
        drawToggle(53, flags.hflipflag);
        break;
    case 54:
        // While 54 is disabled, its look is left as set at case 55.
        if (buttonGroup->button(54)->isEnabled())
            drawToggle(54, flags.infflag);
        break;
    case 127:
        drawToggle(127, tiltreverseflag);
        break;
    case 133:
        drawToggle(133, panreverseflag);
        break;
    case 222:
        drawToggle(222, syncProfileToCamera);
        break;
    default:
        break;
    }

    drawKnobSelection(id);
}
