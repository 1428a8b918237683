#pragma once
// What the page buttons, the press-and-hold keys and the favourite pick do.
// Reached through the window's action hooks; the window keeps navigation,
// knob selection and drawing.

#include <QObject>

class CameraSelection;
class MainWindow;
class ProfileActions;
class UsbNoticeBox;

class ButtonActions : public QObject
{
    Q_OBJECT
public:
    ButtonActions(MainWindow *w, CameraSelection *cams, ProfileActions *profiles);

    // Click of page button `id`; false leaves it to the window's navigation.
    bool handle(int id);
    void hold(int key);
    void shortPress(int key);

    // Key 120 released early: first free RS-485 address for the slot being set up.
    void allocateRs485();
    void factoryReset();
    void saveConfigToUsb();
    void editFavourite(int pick);
    UsbNoticeBox *usbNotice() const { return usbBox; }

private:
    bool setupAction(int id);
    bool cameraAction(int id);
    void apply();
    void cancelSetup();
    void cancelLinkType();
    void chooseModel(int id);
    void enableSetupButtons();
    void chooseSearchResult();
    void holdCameraKey(int slot);
    void holdPedestal();
    void holdPushTrigger();
    void drawKnobRowPlain(int menu, int knob);

    MainWindow *w;
    CameraSelection *cams;
    ProfileActions *profiles;
    UsbNoticeBox *usbBox = nullptr;
};
