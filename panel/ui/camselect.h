#pragma once
// The choice of a camera slot: saves the page state of the slot that is left,
// loads the chosen slot's set-up and page state, and runs the VISCA-over-IP
// search of the set-up pages.

#include "pagestate.h"

#include <QObject>

class MainWindow;
struct Cam_StateInfo;

class CameraSelection : public QObject
{
    Q_OBJECT
public:
    explicit CameraSelection(MainWindow *w);

    // A click on camera button `id` (1..100).
    void choose(int id);
    // Starts the VISCA-over-IP search; the result page or message follows when the window closes.
    void searchip();

    // The page state of the window as stored per slot, and back. Restoring
    // also writes the stored camera values into the current record.
    settings::PageState capturePageState() const;
    // The mode flags alone, reverse flags included (what a sync sends).
    settings::PageFlags pageFlags() const;
    void restorePageState(const settings::PageState &state);

private:
    void saveLeftSlot(int slot);
    void showEmptySlot(int id);
    void searchFinished();

    MainWindow *w;
    bool searchPending = false;
};

// Redraws every page from the window's modes and the current camera record.
void redrawPageState(MainWindow *w);
// Modes, knob choices, favourites and the current record back to the model
// defaults, then redrawn. The page buttons keep their looks.
void resetToModelDefaults(MainWindow *w);
// Resets the page state to the model defaults, page buttons included (the
// "Sync profile to camera" option stays as it is when keepSyncOption is set).
void curlabeldatainit(MainWindow *w, bool keepSyncOption = false);

namespace camselect {
// Stored display values back into a camera state record, for the camera
// `model` on link `link` ("ip", "485").
void applyStoredValues(const settings::PageValues &v, const QString &model, const QString &link,
                       Cam_StateInfo &s);
}  // namespace camselect
