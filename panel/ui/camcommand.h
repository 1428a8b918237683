#pragma once
// An image command from the window to the current camera, with its value
// taken from the current camera record. Nothing is sent while there is no
// controller (before start-up has created it, or in builds without one).
void sendImageAdjust(int cmd);
