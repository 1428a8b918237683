/*
 * Builds and wires the panel's main window. The constructor fills the per-slot lists and creates
 * the button groups, the controller, the page stacks and the sub-pages in a fixed order, then
 * selects slot 1. It puts off starting the network until the first paint. The slots pass
 * controller, PIN and network calls on to their pages, keep red and blue gain in step with
 * read-outs 19 and 20, and apply lock and power-on. The destructor deletes four parentless pages.
 */
#include "mainwindow.h"
#include "camcommand.h"

#include "camdevice.h"
#include "displayformats.h"
#include "globals.h"
#include "mainwindowform.h"
#include "lockeffects.h"
#include "matrix.h"
#include "networkpage.h"
#include "modeldefaults.h"
#include "pinlockpage.h"
#include "profilenamepage.h"
#include "profileprompts.h"
#include "poweroff.h"
#include "pagestatefile.h"
#include "settingsfiles.h"
#include "stylesheets.h"
#include "ctlcmd.h"
#include "uiglobals.h"
#include "windowglobals.h"
#include "windowactions.h"

#ifdef HAVE_VOREL_PANEL_CONTROL
#include "controller.h"
#endif

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEventLoop>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalMapper>
#include <QStackedWidget>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWindow, "vorel.ui.window")

// Qt resources of a static library must be registered by name, outside any namespace.
static void initBoardImages()
{
    Q_INIT_RESOURCE(images);
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    initBoardImages();
    // Labels and saved flags get one entry per camera plus one, so a slot number indexes them
    // directly and index 0 stays unused; menu pages get one entry per camera.
    for (int i = 0; i <= kCameraCount; ++i) {
        slotLabels << QString();
        slotSavedFlags << QStringLiteral("0");
    }
    for (int i = 0; i < kCameraCount; ++i)
        slotMenuPages << QStringLiteral("1");
    selectedSlots << QStringLiteral("1");
    buttonGroup = new QButtonGroup(this);
    // These groups are non-exclusive, so several of their buttons can show as checked at once; the
    // profile radio group keeps Qt's default exclusivity.
    buttonGroup->setExclusive(false);
    camButtonGroup = new QButtonGroup(this);
    camButtonGroup->setExclusive(false);
    menuGroup = new QButtonGroup(this);
    menuGroup->setExclusive(false);
    profileRadioGroup = new QButtonGroup(this);
    profileCheckGroup = new QButtonGroup(this);
    // Starting values used until a camera's data arrives.
    values.reddataint = 110;
    values.bluedataint = 110;
    values.tiltspeeddataint = 12;
    values.panspeeddataint = 12;
    ui = new Ui_MainWindow;

    // setupUi must come before any step that reaches widgets through ui.
    ui->setupUi(this);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFixedSize(kWidth, kHeight);

    createController();
    createStacks();
    // QList::value keeps the current camera when index 3 does not exist.
    gCurrentCam = gCamDeviceList.value(3, gCurrentCam);

    labelcreate();
    networkelementcreate();
    buttoncreate();
    datainit();
    dataexchange();
    settextinit();
    setfilenamepagecreate();
    lockdataload();
    synccamerapagecreate();
    savepromptboxcreate();
    camcreate();
    campagechoose(1);
    // Reset to slot 1 after the page choice, before camchoose reads it.
    selectedSlots = QStringList{QStringLiteral("1")};
    camchoose();
    installWindowActions(this);
    menuchoose();
    connecttobuttongroup();
    favpagestate();
    rcplabelload();
    networkinitinfo();
    // Applying the address runs board commands: done once the first screen has
    // been drawn, so the screen does not wait for them.
    ui->centralwidget->installEventFilter(this);

    // Raised just before the one programmatic click made during construction.
    startupChoice = true;
    if (QAbstractButton *first = cameraButton(1))
        first->click();

    loadRs485Addresses();
    createOverlays();

    dzoomstoptime = new QTimer(this);
    // Sends the digital-zoom stop and stops itself, so each start of the timer sends at most one
    // stop.
    connect(dzoomstoptime, &QTimer::timeout, this, [] {
        sendImageAdjust(CTL_DZOOM_00);
        dzoomstoptime->stop();
    });

    wireHoldKeys();

    // Single-shot: it closes the version window kLongHoldMs after a long hold opened it.
    versionWindowTimer = new QTimer(this);
    versionWindowTimer->setSingleShot(true);
    versionWindowTimer->setInterval(kLongHoldMs);
    connect(versionWindowTimer, &QTimer::timeout, this, [this] { versionWindowOpen = false; });

    ui->label_3->setText(gSoftWareVersion);
    ui->label_4->setText(QStringLiteral("MCU") + gMcuVersion.get());
    ui->label_4->hide();
}

MainWindow::~MainWindow()
{
    // The timer is a child of this window and is deleted with it after this body, so the shared
    // pointer is cleared here and cannot dangle.
    if (dzoomstoptime && dzoomstoptime->parent() == this)
        dzoomstoptime = nullptr;
    // These pages were created without a parent, so they are deleted here; ui goes last.
    delete pinLockPage;
    delete profileNamePage;
    delete savePromptBox;
    delete syncCameraPage;
    delete ui;
}

void MainWindow::createController()
{
#ifdef HAVE_VOREL_PANEL_CONTROL
    gController = new Controller();
    // An import or install erases the settings files; a page-state write still
    // pending must not bring the old values back before the reboot.
    gController->settingsReleaseHook = [] { settings::pagestatefile::discard(); };
    // Camera data and PIN entries from the controller are handled by this window's slots.
    connect(gController, &Controller::signal_datasend, this, &MainWindow::slot_revdata);
    connect(gController, &Controller::signal_pinsend, this, &MainWindow::slot_pinrev);
    connect(gController, &Controller::signal_mcuRecVersion, this,
            [this] { ui->label_4->setText(QStringLiteral("MCU") + gMcuVersion.get()); });
#endif
}

void MainWindow::createStacks()
{
    // One stack per position, each placed at the position's rectangle on the system page.
    for (int k = 0; k < pagemodel::kPositionCount; ++k) {
        auto *stack = new QStackedWidget(ui->centralwidget);
        stack->setObjectName(QStringLiteral("slotStack%1").arg(k));
        stack->setStyleSheet(QString::fromUtf8(style::kTransparent));
        stack->setGeometry(pagemodel::positionRect(pagemodel::SystemPage, k));
        slotStacks << stack;
    }
    buttonMapper = new QSignalMapper(this);
}

void MainWindow::networkelementcreate()
{
    networkPage = new NetworkPage(ui->centralwidget, this);
}

void MainWindow::lockdataload()
{
    pinLockPage = new PinLockPage();
    // Closing the lock page must not delete it, since the destructor deletes it.
    pinLockPage->setAttribute(Qt::WA_DeleteOnClose, false);
    pinLockPage->lockState().lockdataload();
    // Read after lockdataload, so the window starts with the saved lock state.
    panelLocked = pinLockPage->panelLocked();
    lockUnlockButton = pinLockPage->createLockUnlockButton(this);
    connect(pinLockPage, &PinLockPage::locked, this, &MainWindow::slot_lock);
    connect(pinLockPage, &PinLockPage::unlocked, this, &MainWindow::slot_unlock);
}

void MainWindow::setfilenamepagecreate()
{
    profileNamePage = new ProfileNamePage();
    profileNamePage->hide();
}

void MainWindow::synccamerapagecreate()
{
    syncCameraPage = new SyncCameraPage();
    syncCameraPage->hide();
}

void MainWindow::savepromptboxcreate()
{
    savePromptBox = new SavePromptBox();
    savePromptBox->hide();
}

void MainWindow::datainit()
{
    // Model defaults are applied only when a current camera exists.
    if (gCurrentCam)
        modeldefaults::apply(gCurrentCam->info.state, displayformat::currentKind());
    // Default favourites: shutter, gamma and AE offset on knob 1; gain, pedestal and detail on
    // knob 2.
    fav1ids = {FAV_SHUTTER, FAV_GAMMA, FAV_AE_OFFSET};
    fav2ids = {FAV_GAIN, FAV_PEDESTAL, FAV_DETAIL};
    for (int *g : {&wb1clickedid, &wb2clickedid, &exp1clickedid, &exp2clickedid, &zf1clickedid, &zf2clickedid,
                   &adv1clickedid, &adv2clickedid, &fav1clickedid, &fav2clickedid})
        *g = -1;
}

void MainWindow::flaginit()
{
    flags = ModeFlags();
}

void MainWindow::rcplabelload()
{
    slotLabels = settings::loadLabels();
    // Padding keeps at(id) in range up to kCameraCount even when the saved file holds fewer
    // labels; an empty label leaves the button's caption as it is.
    while (slotLabels.size() <= kCameraCount)
        slotLabels << QString();
    for (int id = 1; id <= kCameraCount; ++id) {
        if (!slotLabels.at(id).isEmpty())
            cameraButton(id)->setText(slotLabels.at(id));
    }
}

void MainWindow::networkinitinfo()
{
    settings::networkinitinfo();
}

void MainWindow::dhcp_init()
{
    networkPage->dhcp_init();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Runs once: the flag and the filter removal stop later paints, and the zero timer starts DHCP
    // after the current paint has finished.
    if (watched == ui->centralwidget && event->type() == QEvent::Paint && !networkStarted) {
        networkStarted = true;
        ui->centralwidget->removeEventFilter(this);
        QTimer::singleShot(0, this, &MainWindow::dhcp_init);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::loadRs485Addresses()
{
    rs485camidlist = settings::loadRs485List();
}

void MainWindow::createOverlays()
{
    matrixPage = new matrix();
    connect(this, &MainWindow::signal_sendredbluegain, matrixPage, &matrix::slot_recredbluegain);
    connect(matrixPage, &matrix::signal_sendredbluegain, this, &MainWindow::slot_recredbluegain);
    connect(this, &MainWindow::signal_sendcamdefaultid, matrixPage, &matrix::slot_reccamdefaultid);

    powerOverlay = new poweroff();
    connect(powerOverlay, &poweroff::signal_timeout, this, &MainWindow::slot_poweron);
}

// Waits in a nested event loop, so other events and signals are handled during the wait.
void MainWindow::delay(unsigned short ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcWindow) << "pressed";
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    qCDebug(lcWindow) << "released";
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::slot_poweron()
{
    powerOverlay->hide();
    show();
}

void MainWindow::slot_recredbluegain(int red, int blue)
{
    values.reddataint = red;
    values.bluedataint = blue;
    setText(19, QString::number(red));
    setText(20, QString::number(blue));
}

void MainWindow::slot_pinrev(int pinleftnum, int pinrightnum)
{
    pinLockPage->slot_pinrev(pinleftnum, pinrightnum);
}

bool MainWindow::slot_net_dhcpInfoGet()
{
    return networkPage->slot_net_dhcpInfoGet();
}

void MainWindow::slot_lock()
{
    panelLocked = true;
    lockeffects::applyToCameraButtons(camButtonGroup, true);
    lockeffects::applyToFavouriteCaptions(buttonGroup, true);
    // Lock and unlock both click menu 6 after changing the buttons, so the menu is chosen again in
    // the new state.
    menuButton(6)->click();
}

void MainWindow::slot_unlock()
{
    panelLocked = false;
    lockeffects::applyToCameraButtons(camButtonGroup, false);
    lockeffects::applyToFavouriteCaptions(buttonGroup, false);
    menuButton(6)->click();
}

void MainWindow::on_network_clicked()
{
    // The callback shows the chosen page and then initialises it.
    networkPage->on_network_clicked(ui->network, [this](int page) {
        pagechoose(page);
        pageinit(page);
    });
}

QLabel *MainWindow::statusLabel() const
{
    return ui->label;
}

QPushButton *MainWindow::helpButton() const
{
    return ui->help;
}
