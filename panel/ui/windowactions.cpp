#include "windowactions.h"

#include "buttonactions.h"
#include "camselect.h"
#include "mainwindow.h"

void installWindowActions(MainWindow *w)
{
    auto *cams = new CameraSelection(w);
    auto *actions = new ButtonActions(w, cams);
    w->cameraChoiceHook = [cams](int id) { cams->choose(id); };
    w->buttonActionHook = [actions](int id) { return actions->handle(id); };
    w->holdActionHook = [actions](int key) { actions->hold(key); };
    w->shortPressActionHook = [actions](int key) { actions->shortPress(key); };
}
