/*
 * Builds the camera selection, profile actions and button actions, and binds them to the window's
 * four hooks.
 */
#include "windowactions.h"

#include "buttonactions.h"
#include "camselect.h"
#include "mainwindow.h"
#include "profileactions.h"

void installWindowActions(MainWindow *w)
{
    auto *cams = new CameraSelection(w);
    auto *profiles = new ProfileActions(w, cams);
    auto *actions = new ButtonActions(w, cams, profiles);
    w->cameraChoiceHook = [cams](int id) { cams->choose(id); };
    // A page click reaches the button actions only when the profile actions return false for it.
    w->buttonActionHook = [actions, profiles](int id) { return profiles->handle(id) || actions->handle(id); };
    w->holdActionHook = [actions](int key) { actions->hold(key); };
    w->shortPressActionHook = [actions](int key) { actions->shortPress(key); };
}
