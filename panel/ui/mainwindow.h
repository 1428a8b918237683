#pragma once
// The panel's touch UI. The window keeps its established operation names; each
// concern lives in its own source file:
//   mainwindow.cpp          construction order, small slots
//   mainwindow_pages.cpp    page buttons, stacks, pagechoose, favourites layout
//   mainwindow_render.cpp   buttoninit, settextinit, dataexchange, slot_revdata, buttonstate drawing
//   mainwindow_pageinit.cpp per-page refresh (pageinit)
//   mainwindow_menu.cpp     menu column, status line
//   mainwindow_keys.cpp     press-and-hold keys
//   mainwindow_actions.cpp  handleButton dispatch (button actions)
//   mainwindow_cameras.cpp  camera buttons and camera groups

#include "pagemodel.h"
#include "pagestate.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSignalMapper;
class QStackedWidget;
class QTimer;
class matrix;
class poweroff;
class NetworkPage;
class PinLockPage;
class ProfileNamePage;
class SavePromptBox;
class SyncCameraPage;
struct Ui_MainWindow;

// Mode flags of the window, named after the keys a profile stores them under.
struct ModeFlags {
    bool expautoflag = false;
    bool zfautoflag = false;
    bool wbautoflag = false;
    bool wbmanuflag = true;
    bool vflipflag = false;
    bool hflipflag = false;
    bool infflag = false;
    bool autoinfflag = false;
    bool osdonflag = false;
    bool matrixfirstclickflag = true;
    bool dzoomflag = false;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
    // Button actions and camera choice live in their own units and reach the
    // window's widgets directly.
    friend class ButtonActions;
    friend class CameraSelection;
    friend class ProfileActions;

public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 850;
    static constexpr int kHoldMs = 2000;
    static constexpr int kLongHoldMs = 5000;  // key 120
    static constexpr int kLongHoldKey = 120;
    static constexpr int kHelpKey = 0;
    static constexpr int kCameraKeyBase = 400;
    static constexpr int kCameraCount = 100;

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Page model
    void pagechoose(int page);
    void pageinit(int page);
    void menuchoose();
    void buttoncreate();
    void buttoninit(int id);
    void connecttobuttongroup();
    void favpagestate();
    void labelcreate();
    void labelinit();
    void flaginit();
    // Model defaults of the current record, favourites and knob selections.
    void datainit();
    void handleKeyEvent(bool pressed, int key);
    void delay(unsigned short ms);

    // Rendering
    void settextinit();
    void dataexchange();
    void buttonstate(int id);

    // Camera buttons
    void camcreate();
    void campagechoose(int n);
    void camchoose();

    // Status line in the form the link calls for.
    void writeStatusLine();
    // Status line in the spaced form, whatever the link (RCP and camera id redraws).
    void writeStatusLineSpaced();

    // Places a widget of another part of the window (network page) at a position of a page.
    void placeOnPage(int page, int position, QWidget *widget);

    // Access for the other parts of the window and for tests.
    QAbstractButton *pageButton(int id) const;
    QAbstractButton *cameraButton(int id) const;
    QStackedWidget *slotStack(int position) const { return slotStacks.value(position); }
    QLabel *statusLabel() const;
    QPushButton *menuButton(int id) const;
    QPushButton *helpButton() const;
    QPushButton *unlockButton() const { return lockUnlockButton; }
    QWidget *pageLabel(int labelId) const { return fixedLabels.value(labelId); }
    matrix *matrixWindow() const { return matrixPage; }
    poweroff *powerOffWindow() const { return powerOverlay; }
    int currentPage() const { return shownPage; }
    const QList<QAbstractButton *> &knobFunctions(int menu, int knob) const;
    const QList<QAbstractButton *> &knobReadouts(int menu, int knob) const;

    // State shared with button actions, camera choice and profiles.
    ModeFlags flags;
    settings::PageValues values;  // display values (satdataint ...)
    int autowbmode = 0;
    bool profileSaveMode = false;
    bool setupMode = false;
    bool returnToAdv = false;
    bool baudFirstOpen = true;
    int favEditKey = 0;
    bool modelDataDirty = false;
    bool syncProfileToCamera = false;
    int currentSlot = 1;
    int previousCamSlot = 1;
    int camPage = 1;
    bool startupChoice = false;
    bool profileCopyMode = false;
    bool panelLocked = false;
    bool holdFired = false;
    bool versionWindowOpen = false;

    QStringList slotLabels;      // 101 entries
    QStringList slotSavedFlags;  // 101 entries
    QStringList slotMenuPages;   // 100 entries
    QStringList selectedSlots;

    // Hook points for the button actions and the camera choice; empty until set.
    std::function<bool(int)> buttonActionHook;       // true when it handled the id
    std::function<void(int)> holdActionHook;         // keys without an action here
    std::function<void(int)> shortPressActionHook;   // keys 18, 37, 48, 49, 120
    std::function<void(int)> cameraChoiceHook;       // camera button clicked

    // Overlay screens of the profiles (built at start-up; wired by the profile actions).
    ProfileNamePage *fileNamePage() const { return profileNamePage; }
    SavePromptBox *savePrompt() const { return savePromptBox; }
    SyncCameraPage *syncPage() const { return syncCameraPage; }
    PinLockPage *pinPage() const { return pinLockPage; }

signals:
    void signal_sendredbluegain(int red, int blue);
    void signal_sendcamdefaultid(int camdefaultid);
    void signal_knobsenddata();
    void signal_error(int error);
    void signal_Sendgetdata(QVariant varValue, int type);

public slots:
    void slot_recredbluegain(int red, int blue);
    void slot_revdata(int buttonid);
    void slot_pinrev(int pinleftnum, int pinrightnum);
    void slot_poweron();
    bool slot_net_dhcpInfoGet();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void handleButton(int buttonId);
    void slot_lock();
    void slot_unlock();
    void on_campageinc_clicked();
    void on_campagedec_clicked();
    void on_network_clicked();

private:
    // Construction steps
    void createController();
    void createStacks();
    void networkelementcreate();
    void lockdataload();
    void setfilenamepagecreate();
    void synccamerapagecreate();
    void savepromptboxcreate();
    void rcplabelload();
    void networkinitinfo();
    void dhcp_init();
    void loadRs485Addresses();
    void createOverlays();
    void wireHoldKeys();

    // Menu
    void onMenuClicked(int id);
    void applyLockedFavLayout(bool locked);
    void knobSelectionHousekeeping();

    // Rendering helpers
    void setButton(int id, const char *styleText, bool enabled);
    void setButtonStyle(int id, const char *styleText);
    void setText(int id, const QString &text);
    bool isKnobSelected(int id) const;
    void drawKnobSelection(int id);
    void drawFavPage();
    void drawToggle(int id, bool on);
    void layoutPage(int page);
    std::vector<int> positionsShown(int page) const;
    QString readoutText(int code) const;
    void redrawValue(int code);
    void updateKnobDefaults();

    // Button actions
    void applyKnobSelection(int id);
    void navigate(int id);
    void showPage(int page);

    // Hold keys
    void holdAction(int key);
    void shortPressAction(int key);
    void restyleHeld(int key, bool held);
    QAbstractButton *keyButton(int key) const;
    bool keyLooksSelected(int key) const;

    Ui_MainWindow *ui = nullptr;
    QButtonGroup *buttonGroup = nullptr;
    QButtonGroup *camButtonGroup = nullptr;
    QButtonGroup *menuGroup = nullptr;
    QButtonGroup *profileRadioGroup = nullptr;
    QButtonGroup *profileCheckGroup = nullptr;
    QList<QStackedWidget *> slotStacks;
    QWidget *spareHolder = nullptr;  // parent of page buttons that no page shows
    QSignalMapper *buttonMapper = nullptr;
    QList<QWidget *> fixedLabels;
    QList<QLabel *> pictureLabels;
    QComboBox *ipSearchList = nullptr;
    QLabel *loadSyncNotice = nullptr;

    // Knob lists per (menu page, knob): function buttons and read-outs.
    struct KnobButtons {
        int menu;
        int knob;
        QList<QAbstractButton *> functions;
        QList<QAbstractButton *> readouts;
    };
    QList<KnobButtons> knobButtons;

    QTimer *holdTimer = nullptr;
    int heldKey = -1;
    QTimer *versionWindowTimer = nullptr;
    matrix *matrixPage = nullptr;
    poweroff *powerOverlay = nullptr;
    NetworkPage *networkPage = nullptr;
    PinLockPage *pinLockPage = nullptr;
    ProfileNamePage *profileNamePage = nullptr;
    SavePromptBox *savePromptBox = nullptr;
    SyncCameraPage *syncCameraPage = nullptr;
    QPushButton *lockUnlockButton = nullptr;
    int shownPage = 0;
    bool networkStarted = false;
};
