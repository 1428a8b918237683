#pragma once
// The profile buttons of the window: the save prompt of the current label, the
// profile slot page (save through the name entry, load with or without sending
// the profile to the camera), the copy to other camera slots and the camera
// sync page. The stored formats and the sync sequence live in the settings
// library; this unit gathers the window's state for them and puts the result
// back on the buttons.

#include <QObject>

class CameraSelection;
class MainWindow;

class ProfileActions : public QObject
{
    Q_OBJECT
public:
    ProfileActions(MainWindow *w, CameraSelection *cams);

    // Click of page button `id`; false when it is not a profile button.
    bool handle(int id);

    // "Accept" of the name entry: writes the checked profile slot.
    void slot_saveprofile();
    // Sends the current settings to the current camera, `ms` between commands.
    void slot_sync(int ms);
    // A camera slot's set-up begins: the sync page is offered until it was
    // skipped or a sync completed once.
    void offerSync();

private:
    void openSavePrompt();
    void saveCurrentLabel();
    void openSlotPageForSaving();
    void openSlotPageForLoading();
    void refreshRadios(bool forLoading);
    void updateLoadButton();
    void openCopyPage();
    void loadProfile();
    void copyToSelected();

    MainWindow *w;
    CameraSelection *cams;
};
