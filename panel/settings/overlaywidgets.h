#pragma once
// The full-screen black overlays of the settings screens (save prompt, sync
// page, name entry, USB notice) share one look: white bold labels and
// rounded grey-bordered buttons that never take the keyboard focus.

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace overlay {

// A separate 480 x 850 window with a black background.
void makeOverlay(QWidget *w);
// White bold text of `px` pixels, centred unless told otherwise.
QLabel *label(QWidget *parent, const QString &text, QRect geometry, int px = 20, bool centred = true);
QPushButton *button(QWidget *parent, const QString &text, QRect geometry);

}  // namespace overlay
