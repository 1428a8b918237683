#pragma once
class MainWindow;

// Installs the button, hold and camera-choice actions on the window's hooks.
// Called once by the window's constructor, before the start-up camera choice.
void installWindowActions(MainWindow *w);
