#pragma once
// State the USB update shares with the main window.

// Set by the USB export of the settings (the main window sets it when the export
// succeeded); while set, a settings package on the drive is not imported. The
// drive poll clears it whenever the drive folder shows fewer than 3 entries
// ("." and ".." included). UI thread only.
extern bool USBsave;
