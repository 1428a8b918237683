/*
 * Runs the colour matrix page. It picks a matrix mode and a user matrix page, and on a user page
 * lets one of six colour axes, or the red/blue pair, be chosen to show its gain and hue. Values
 * are kept in m_gain, m_hue and the red/blue ints and mirrored into the current camera's
 * Cam_StateInfo. They are saved per camera address and page in QSettings groups, together with the
 * buttons' stylesheets and enabled states. Page changes go through on_usermatrix_clicked, which
 * sends image-adjust commands, saves the page being left, then loads the new page or resets to
 * Off. Camera-side values arrive in slot_revdatamatrix, and a two-second hold on Set to Default
 * zeroes the page.
 */
#include "matrix.h"

#include "camcommand.h"

#include "camdevice.h"
#include "ctlcmd.h"
#include "globals.h"
#include "settingsfiles.h"
#include "settingsnames.h"
#include "stylesheets.h"
#include "windowglobals.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QButtonGroup>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcMatrix, "vorel.ui.matrix")

namespace {
namespace names = settings::names;
// Taken from Ui_matrix so the arrays indexed by axis here match the form's widget arrays.
constexpr int kAxes = Ui_matrix::kAxes;
// Settings key prefixes in the same axis order as the ui arrays, m_gain, m_hue, kGainField and
// kHueField.
const char *const kAxisKeys[kAxes] = {"r", "mg", "b", "cy", "g", "yl"};
// Codes stored in matrixColour when an axis is picked (R, MG, B, CY, G, YL), 7 for red/blue.
constexpr int kAxisCode[kAxes] = {2, 1, 6, 5, 4, 3};
constexpr int kRedBlueCode = 7;
// One past the last axis: selectAxis and slot_revdatamatrix take this index to mean the red/blue
// pair.
constexpr int kRedBlue = 6;
// Member pointers let one loop copy axis i to or from its own Cam_StateInfo field; the order must
// match kAxisKeys.
constexpr int32_t Cam_StateInfo::*kGainField[kAxes] = {
    &Cam_StateInfo::matrixGainR, &Cam_StateInfo::matrixGainMG, &Cam_StateInfo::matrixGainB,
    &Cam_StateInfo::matrixGainCY, &Cam_StateInfo::matrixGainG, &Cam_StateInfo::matrixGainYL};
constexpr float Cam_StateInfo::*kHueField[kAxes] = {
    &Cam_StateInfo::matrixHueR, &Cam_StateInfo::matrixHueMG, &Cam_StateInfo::matrixHueB,
    &Cam_StateInfo::matrixHueCY, &Cam_StateInfo::matrixHueG, &Cam_StateInfo::matrixHueYL};

// Builds numbered keys, for example key("dataenable", 3) gives "dataenable3".
QString key(const char *prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

// Blocks the caller for ms milliseconds by running a nested event loop, so timers, signals and
// input are still handled during the wait and other slots may run before it returns.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

matrix::matrix(QWidget *parent) : QWidget(parent)
{
    // The form must exist before the groups are built, because they take the ui pointers.
    ui.setupUi(this);
    ui.quit->setStyleSheet(style::resolved(style::kBackArrow));
    buttongroupadditem();
    buttongroupset();

    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, &matrix::onHoldTimeout);
#ifdef HAVE_VOREL_PANEL_CONTROL
    // Camera-side value updates reach the page only when built with panel control and a controller
    // exists.
    if (gController)
        connect(gController, &Controller::signal_datasendmatrix, this, &matrix::slot_revdatamatrix);
#endif
    // Same-thread connections are direct, so emitting these signals runs the slots before emit
    // returns.
    connect(this, &matrix::signal_sendoffset, this, &matrix::slot_useroffset);
    connect(this, &matrix::signal_sendload, this, &matrix::slot_userload);

    // Default groups are written only when the settings file is missing, so later reads on a first
    // start find keys.
    if (!settings::fileExists(names::kLiveOrg, names::kMatrixApp))
        datadefaultset();
    m_modeText = modeLabels.at(m_modeIndex);
    m_pageText = pageLabels.at(m_pageIndex);
    ui.modedata->setText(m_modeText);
    ui.usermatrixdata->setText(m_pageText);
    // The page starts on Off, where per-axis toggles stay disabled until a user page is loaded.
    for (int i = 0; i < kAxes; ++i) {
        ui.gainToggle[i]->setEnabled(false);
        ui.hueToggle[i]->setEnabled(false);
    }
    setdatatotext();
    selectAxis(kRedBlue);
}

matrix::~matrix() = default;

// Returns null when no camera is current; every caller checks before touching the state.
Cam_StateInfo *matrix::state()
{
    return gCurrentCam ? &gCurrentCam->info.state : nullptr;
}

void matrix::send(int cmd)
{
    sendImageAdjust(cmd);
}

// Data IDs give axis i's gain 2i+1 and hue 2i+2, so R gain is 1 and YL hue is 12; red is 13 and
// blue is 14. These IDs are the n in the "datastylesheet" and "dataenable" keys. The data and
// label groups are non-exclusive and serve only as lookup by ID.
void matrix::buttongroupadditem()
{
    m_dataGroup = new QButtonGroup(this);
    m_dataGroup->setExclusive(false);
    for (int i = 0; i < kAxes; ++i) {
        m_dataGroup->addButton(ui.gainData[i], 2 * i + 1);
        m_dataGroup->addButton(ui.hueData[i], 2 * i + 2);
    }
    m_dataGroup->addButton(ui.reddata, 13);
    m_dataGroup->addButton(ui.bluedata, 14);
    m_labelGroup = new QButtonGroup(this);
    m_labelGroup->setExclusive(false);
    for (int i = 0; i < kAxes; ++i) {
        m_labelGroup->addButton(ui.axisLabel[i], i + 1);
        // Each per-axis group is exclusive, the QButtonGroup default, so checking Gain unchecks
        // Hue on the same axis; the red/blue group behaves the same way.
        m_axisGroups[i] = new QButtonGroup(this);
        m_axisGroups[i]->addButton(ui.gainToggle[i], 1);
        m_axisGroups[i]->addButton(ui.hueToggle[i], 2);
    }
    m_redBlueGroup = new QButtonGroup(this);
    m_redBlueGroup->addButton(ui.red, 1);
    m_redBlueGroup->addButton(ui.blue, 2);
}

void matrix::buttongroupset()
{
    for (int i = 0; i < kAxes; ++i) {
        // Either toggle of an axis selects the whole axis; the clicked ID is not used.
        connect(m_axisGroups[i], &QButtonGroup::idClicked, this, [this, i](int) { selectAxis(i); });
        // A tap on the axis name acts as a tap on its gain toggle.
        connect(ui.axisLabel[i], &QPushButton::clicked, this, [this, i] {
            if (ui.gainToggle[i]->isEnabled())
                ui.gainToggle[i]->click();
        });
    }
    connect(m_redBlueGroup, &QButtonGroup::idClicked, this, [this](int) { selectAxis(kRedBlue); });
    connect(ui.usermatrix, &QPushButton::clicked, this, &matrix::on_usermatrix_clicked);
    connect(ui.mode, &QPushButton::clicked, this, &matrix::on_mode_clicked);
    connect(ui.quit, &QPushButton::clicked, this, &matrix::on_quit_clicked);
    // Press starts and release stops the hold timer, so only a hold of kHoldMs reaches
    // onHoldTimeout.
    connect(ui.settodefault, &QPushButton::pressed, this, [this] { handleKeyEvent(true); });
    connect(ui.settodefault, &QPushButton::released, this, [this] { handleKeyEvent(false); });
}

// Resets every axis and the red/blue row to the unchosen look and disables the axis value buttons;
// the red and blue value buttons are restyled but not disabled.
void matrix::buttongroupdefaultset()
{
    for (int i = 0; i < kAxes; ++i) {
        ui.gainToggle[i]->setStyleSheet(matrixstyle::kToggle);
        ui.hueToggle[i]->setStyleSheet(matrixstyle::kToggle);
        ui.axisLabel[i]->setStyleSheet(matrixstyle::kAxisLabel);
        ui.gainData[i]->setStyleSheet(matrixstyle::kValue);
        ui.hueData[i]->setStyleSheet(matrixstyle::kValue);
        ui.gainData[i]->setEnabled(false);
        ui.hueData[i]->setEnabled(false);
    }
    ui.red->setStyleSheet(matrixstyle::kToggle);
    ui.blue->setStyleSheet(matrixstyle::kToggle);
    ui.reddata->setStyleSheet(matrixstyle::kRedValue);
    ui.bluedata->setStyleSheet(matrixstyle::kBlueValue);
}

// Expects axis 0..5 or kRedBlue; there is no range check. All rows are first reset, then the
// chosen one is marked. The red/blue branch returns before setdatatotext, so the shown texts are
// not refreshed there. The state gets the axis code, for example axis 2 (B) stores 6.
void matrix::selectAxis(int axis)
{
    buttongroupdefaultset();
    if (axis == kRedBlue) {
        ui.red->setStyleSheet(matrixstyle::kToggleChosen);
        ui.blue->setStyleSheet(matrixstyle::kToggleChosen);
        ui.reddata->setEnabled(true);
        ui.bluedata->setEnabled(true);
        if (Cam_StateInfo *s = state())
            s->matrixColour = kRedBlueCode;
        return;
    }
    ui.gainToggle[axis]->setStyleSheet(matrixstyle::kToggleChosen);
    ui.hueToggle[axis]->setStyleSheet(matrixstyle::kToggleChosen);
    ui.gainData[axis]->setEnabled(true);
    ui.hueData[axis]->setEnabled(true);
    ui.gainData[axis]->setStyleSheet(matrixstyle::kValueChosen);
    ui.hueData[axis]->setStyleSheet(matrixstyle::kValueChosen);
    ui.axisLabel[axis]->setStyleSheet(matrixstyle::kAxisLabelChosen);
    setdatatotext();
    if (Cam_StateInfo *s = state())
        s->matrixColour = kAxisCode[axis];
}

// Clamping keeps at() in range, for example page index 6 gives "6" and any larger index also gives
// "6".
void matrix::datatypechange()
{
    m_modeText = modeLabels.at(qBound(0, m_modeIndex, modeLabels.size() - 1));
    m_pageText = pageLabels.at(qBound(0, m_pageIndex, pageLabels.size() - 1));
}

void matrix::setdatatotext()
{
    datatypechange();
    for (int i = 0; i < kAxes; ++i) {
        ui.gainData[i]->setText(QString::number(m_gain[i]));
        ui.hueData[i]->setText(QString::number(double(m_hue[i]), 'g', 6));
    }
    ui.reddata->setText(QString::number(m_redGain));
    ui.bluedata->setText(QString::number(m_blueGain));
    ui.modedata->setText(m_modeText);
    ui.usermatrixdata->setText(m_pageText);
}

// Writes 7 addresses × 6 pages = 42 groups with zero values, mode 0, colour -1 and the unchosen
// stylesheets. The loop over "gain" writes gain1 and gain2, the red and blue toggle keys that
// readGroup reads.
void matrix::datadefaultset()
{
    auto s = settings::open(names::kLiveOrg, names::kMatrixApp);
    for (int addr = 1; addr <= kDefaultAddresses; ++addr) {
        for (int page = 1; page <= kPages; ++page) {
            s->beginGroup(settings::matrixGroup(addr, page));
            for (int i = 0; i < kAxes; ++i) {
                s->setValue(QString::fromLatin1(kAxisKeys[i]) + "gaindata", 0);
                s->setValue(QString::fromLatin1(kAxisKeys[i]) + "huedata", 0);
            }
            s->setValue("modeid", 0);
            s->setValue("colornum", -1);
            for (int n = 1; n <= 14; ++n) {
                const char *st = n == 13 ? matrixstyle::kRedValue
                                         : n == 14 ? matrixstyle::kBlueValue : matrixstyle::kValue;
                s->setValue(key("datastylesheet", n), QString::fromUtf8(st));
            }
            for (int n = 1; n <= 12; ++n)
                s->setValue(key("dataenable", n), true);
            for (int k = 1; k <= kAxes; ++k)
                s->setValue(key("color", k), QString::fromUtf8(matrixstyle::kAxisLabel));
            for (const char *axis : {"r", "mg", "b", "cy", "g", "yl", "gain"}) {
                for (int t = 1; t <= 2; ++t)
                    s->setValue(key(axis, t), QString::fromUtf8(matrixstyle::kToggle));
            }
            s->endGroup();
        }
    }
}

// Key layout must match readGroup exactly. button(n) relies on IDs 1..14 and 1..6 being present,
// as set in buttongroupadditem.
void matrix::writeGroup(QSettings &s) const
{
    for (int i = 0; i < kAxes; ++i) {
        s.setValue(QString::fromLatin1(kAxisKeys[i]) + "gaindata", m_gain[i]);
        s.setValue(QString::fromLatin1(kAxisKeys[i]) + "huedata", double(m_hue[i]));
    }
    s.setValue("modeid", m_modeIndex);
    const Cam_StateInfo *st = state();
    s.setValue("colornum", st ? st->matrixColour : -1);
    for (int n = 1; n <= 14; ++n)
        s.setValue(key("datastylesheet", n), m_dataGroup->button(n)->styleSheet());
    for (int n = 1; n <= 12; ++n)
        s.setValue(key("dataenable", n), m_dataGroup->button(n)->isEnabled());
    for (int k = 1; k <= kAxes; ++k)
        s.setValue(key("color", k), m_labelGroup->button(k)->styleSheet());
    for (int i = 0; i < kAxes; ++i) {
        s.setValue(key(kAxisKeys[i], 1), ui.gainToggle[i]->styleSheet());
        s.setValue(key(kAxisKeys[i], 2), ui.hueToggle[i]->styleSheet());
    }
    s.setValue("gain1", ui.red->styleSheet());
    s.setValue("gain2", ui.blue->styleSheet());
}

// Missing keys read as 0, an empty stylesheet or false (disabled). The mode is clamped to a valid
// label, and colornum reaches the state only when a camera is current.
void matrix::readGroup(QSettings &s)
{
    for (int i = 0; i < kAxes; ++i) {
        m_gain[i] = s.value(QString::fromLatin1(kAxisKeys[i]) + "gaindata").toInt();
        m_hue[i] = s.value(QString::fromLatin1(kAxisKeys[i]) + "huedata").toFloat();
    }
    m_modeIndex = qBound(0, s.value("modeid").toInt(), modeLabels.size() - 1);
    if (Cam_StateInfo *st = state())
        st->matrixColour = s.value("colornum").toInt();
    for (int n = 1; n <= 14; ++n)
        m_dataGroup->button(n)->setStyleSheet(s.value(key("datastylesheet", n)).toString());
    for (int n = 1; n <= 12; ++n)
        m_dataGroup->button(n)->setEnabled(s.value(key("dataenable", n)).toBool());
    for (int k = 1; k <= kAxes; ++k)
        m_labelGroup->button(k)->setStyleSheet(s.value(key("color", k)).toString());
    for (int i = 0; i < kAxes; ++i) {
        ui.gainToggle[i]->setStyleSheet(s.value(key(kAxisKeys[i], 1)).toString());
        ui.hueToggle[i]->setStyleSheet(s.value(key(kAxisKeys[i], 2)).toString());
    }
    ui.red->setStyleSheet(s.value("gain1").toString());
    ui.blue->setStyleSheet(s.value("gain2").toString());
}

void matrix::savePage(int page)
{
    auto s = settings::open(names::kLiveOrg, names::kMatrixApp);
    // Each group is keyed by camera address camidint and page, so cameras never share page values.
    s->beginGroup(settings::matrixGroup(camidint, page));
    writeGroup(*s);
    s->endGroup();
}

void matrix::loadPage(int page)
{
    auto s = settings::open(names::kLiveOrg, names::kMatrixApp);
    s->beginGroup(settings::matrixGroup(camidint, page));
    readGroup(*s);
    s->endGroup();
}

void matrix::copyValuesToState()
{
    Cam_StateInfo *st = state();
    if (!st)
        return;
    for (int i = 0; i < kAxes; ++i) {
        st->*kGainField[i] = m_gain[i];
        st->*kHueField[i] = m_hue[i];
    }
    st->matrixMode = static_cast<uint8_t>(m_modeIndex);
}

void matrix::matrixfirstclickjudget(bool first, int id)
{
    m_firstOpen = first;
    if (first)
        emit signal_sendoffset();
    else
        emit signal_sendload(id);
}

// Setting the index to kPages makes the increment in on_usermatrix_clicked wrap to 0 (Off).
// Clearing m_userClick stops that programmatic change from saving a page, and it is restored
// afterwards.
void matrix::slot_useroffset()
{
    m_pageIndex = kPages;
    m_userClick = false;
    on_usermatrix_clicked();
    m_userClick = true;
}

void matrix::slot_userload(int usermatrixid)
{
    // For example, id 3 sets index 2, which the click handler raises to page 3; an id of 0 or less
    // wraps to Off.
    m_pageIndex = usermatrixid <= 0 ? kPages : usermatrixid - 1;
    m_userClick = false;
    on_usermatrix_clicked();
    m_userClick = true;
}

void matrix::on_usermatrix_clicked()
{
    // Pages cycle 0..kPages and wrap: 6 goes to 0.
    m_pageIndex = m_pageIndex >= kPages ? 0 : m_pageIndex + 1;
    datatypechange();
    ui.usermatrixdata->setText(m_pageText);
    if (Cam_StateInfo *st = state())
        st->userMatrixPage = static_cast<uint8_t>(m_pageIndex);
    send(CTL_7E_0200_SET);
    // The ON command follows only for a real page, 200 ms after the SET command.
    if (m_pageIndex != 0) {
        wait(200);
        send(CTL_7E_0210_ON);
    }
    // Saves the page being left while its values are still on screen: moving from 2 to 3 saves
    // page 2, and wrapping from 6 to 0 saves page kPages.
    if (m_userClick)
        savePage(m_pageIndex == 0 ? kPages : m_pageIndex - 1);
    if (Cam_StateInfo *st = state())
        st->matrixMode = static_cast<uint8_t>(m_modeIndex);

    if (m_pageIndex == 0) {
        usermatrixoffset();
        return;
    }
    // The page is loaded only after the previous one is saved, because loadPage overwrites m_gain,
    // m_hue and the button styles.
    for (int i = 0; i < kAxes; ++i) {
        ui.gainToggle[i]->setEnabled(true);
        ui.hueToggle[i]->setEnabled(true);
    }
    loadPage(m_pageIndex);
    copyValuesToState();
    setdatatotext();
}

// Leaves the page Off: it selects red/blue, disables the axis toggles and zeroes the values. The
// mode is read straight from the page-0 group key rather than through readGroup, and the colour is
// set to -1.
void matrix::usermatrixoffset()
{
    buttongroupdefaultset();
    selectAxis(kRedBlue);
    for (int i = 0; i < kAxes; ++i) {
        ui.gainToggle[i]->setEnabled(false);
        ui.hueToggle[i]->setEnabled(false);
        m_gain[i] = 0;
        m_hue[i] = 0;
    }
    {
        auto s = settings::open(names::kLiveOrg, names::kMatrixApp);
        m_modeIndex = qBound(0, s->value(settings::matrixGroup(camidint, 0) + "/modeid").toInt(),
                             modeLabels.size() - 1);
    }
    copyValuesToState();
    if (Cam_StateInfo *st = state())
        st->matrixColour = -1;
    setdatatotext();
}

void matrix::on_mode_clicked()
{
    // Cycles through the four mode labels, wrapping from CINEMA back to Standard.
    m_modeIndex = (m_modeIndex + 1) % modeLabels.size();
    if (Cam_StateInfo *st = state())
        st->matrixMode = static_cast<uint8_t>(m_modeIndex);
    datatypechange();
    ui.modedata->setText(m_modeText);
    send(CTL_7E_0212_SET);
}

// Saves the current page under m_pageIndex, which is group 0 when the page is Off, and records
// that index as the camera's user matrix ID.
void matrix::on_quit_clicked()
{
    matrixflag = false;
    close();
    emit signal_sendredbluegain(m_redGain, m_blueGain);
    settings::saveUserMatrixId(camidint, m_pageIndex);
    usermatrixid1 = m_pageIndex;
    savePage(m_pageIndex);
}

void matrix::slot_recredbluegain(int red, int blue)
{
    m_redGain = red;
    m_blueGain = blue;
    ui.reddata->setText(QString::number(red));
    ui.bluedata->setText(QString::number(blue));
}

void matrix::slot_reccamdefaultid(int cameradefaultid)
{
    m_cameraSlot = cameradefaultid;
}

// buttonid 0..5 picks an axis, with gainflag choosing gain or hue; kRedBlue uses gainflag to
// choose red or blue. Any other ID is ignored.
void matrix::slot_revdatamatrix(int buttonid, bool gainflag)
{
    const Cam_StateInfo *st = state();
    if (!st)
        return;
    if (buttonid >= 0 && buttonid < kAxes) {
        if (gainflag) {
            m_gain[buttonid] = st->*kGainField[buttonid];
            ui.gainData[buttonid]->setText(QString::number(m_gain[buttonid]));
        } else {
            m_hue[buttonid] = st->*kHueField[buttonid];
            ui.hueData[buttonid]->setText(QString::number(double(m_hue[buttonid]), 'g', 6));
        }
    } else if (buttonid == kRedBlue) {
        if (gainflag) {
            m_redGain = st->rGain;
            ui.reddata->setText(QString::number(m_redGain));
        } else {
            m_blueGain = st->bGain;
            ui.bluedata->setText(QString::number(m_blueGain));
        }
    }
}

void matrix::handleKeyEvent(bool isPressed)
{
    if (isPressed) {
        ui.settodefault->setStyleSheet(matrixstyle::kHoldPressed);
        m_holdTimer.start(kHoldMs);
    } else {
        ui.settodefault->setStyleSheet(matrixstyle::kHoldReleased);
        m_holdTimer.stop();
    }
}

// Zeroes gain and hue in memory, in the state and in this page's settings group. Stylesheet,
// enabled and red/blue values are left as they are. It then sends the 023F command and, 500 ms
// later, the ON command.
void matrix::onHoldTimeout()
{
    qCDebug(lcMatrix) << "matrix page reset to defaults" << m_pageIndex;
    m_gain.fill(0);
    m_hue.fill(0);
    copyValuesToState();
    {
        auto s = settings::open(names::kLiveOrg, names::kMatrixApp);
        s->beginGroup(settings::matrixGroup(camidint, m_pageIndex));
        for (int i = 0; i < kAxes; ++i) {
            s->setValue(QString::fromLatin1(kAxisKeys[i]) + "gaindata", 0);
            s->setValue(QString::fromLatin1(kAxisKeys[i]) + "huedata", 0);
        }
        s->endGroup();
    }
    setdatatotext();
    send(CTL_7E_023F_SET);
    wait(500);
    send(CTL_7E_0210_ON);
}
