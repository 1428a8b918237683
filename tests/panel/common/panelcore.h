#pragma once

#include "controller.h"
#include "globals.h"
#include "ptzprotocol.h"
#include "uiglobals.h"

#include <QString>

// Points the board layer at root (board.ini already written) and starts the
// protocol object and the controller on this thread, as the program does.
inline void startPanelCore(const QString &root)
{
    qputenv("VOREL_BOARD_ROOT", root.toUtf8());
    initGlobals();
    initUiGlobals();
    gPtzProtocol = new PTZProtocol(nullptr, true);
    gController = new Controller;
}

inline void stopPanelCore()
{
    delete gController;
    gController = nullptr;
    delete gPtzProtocol;
    gPtzProtocol = nullptr;
}
