/*
 * Builds the colour matrix page's widgets: mode and user matrix header rows, one row per colour
 * axis, a red/blue row, and the hold and back buttons at the bottom. Object names join the axis
 * key and a role, for example "mg" with "gain" gives "mggain".
 */
#include "matrixform.h"

#include <QWidget>

namespace {
// The order must match the axis order matrix.cpp uses for settings keys and Cam_StateInfo fields.
const char *const kAxisKeys[Ui_matrix::kAxes] = {"r", "mg", "b", "cy", "g", "yl"};
const char *const kAxisNames[Ui_matrix::kAxes] = {"R", "MG", "B", "CY", "G", "YL"};

// Each button is parented to the page and set to NoFocus so taps do not move focus.
QPushButton *make(QWidget *parent, const QString &name, const QString &text, const QRect &r,
                  const char *style)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QString::fromUtf8(style));
    return b;
}
}  // namespace

void Ui_matrix::setupUi(QWidget *matrix)
{
    matrix->setObjectName(QStringLiteral("matrix"));
    matrix->resize(480, 850);
    matrix->setStyleSheet(QStringLiteral("background-color:black;"));
    matrix->setWindowTitle(QStringLiteral("matrix"));

    using namespace matrixstyle;
    mode = make(matrix, "mode", "Mode", {30, 40, 120, 51}, kToggle);
    modedata = make(matrix, "modedata", "Standard", {160, 40, 290, 51}, kValue);
    usermatrix = make(matrix, "usermatrix", "User Matrix", {30, 110, 120, 51}, kToggle);
    usermatrixdata = make(matrix, "usermatrixdata", "Off", {160, 110, 290, 51}, kValue);

    for (int i = 0; i < kAxes; ++i) {
        const QString key = QString::fromLatin1(kAxisKeys[i]);
        // Rows are 72 pixels apart: axis 0 at y 190 and axis 5 at y 550.
        const int y = 190 + 72 * i;
        axisLabel[i] = make(matrix, key + "set", QString::fromLatin1(kAxisNames[i]), {20, y, 60, 51}, kAxisLabel);
        gainToggle[i] = make(matrix, key + "gain", "Gain", {90, y, 80, 51}, kToggle);
        gainData[i] = make(matrix, key + "gaindata", "100", {175, y, 90, 51}, kValue);
        hueToggle[i] = make(matrix, key + "hue", "Hue", {275, y, 80, 51}, kToggle);
        hueData[i] = make(matrix, key + "huedata", "100", {360, y, 100, 51}, kValue);
        // Checkable, so each axis's exclusive group keeps at most one of Gain and Hue checked.
        for (QPushButton *b : {gainToggle[i], hueToggle[i]})
            b->setCheckable(true);
    }
    // The red/blue row follows the last axis at 190 + 72 × 6 = 622.
    const int y = 190 + 72 * kAxes;
    red = make(matrix, "red", "Red", {90, y, 80, 51}, kToggle);
    reddata = make(matrix, "reddata", "100", {175, y, 90, 51}, kRedValue);
    blue = make(matrix, "blue", "Blue", {275, y, 80, 51}, kToggle);
    bluedata = make(matrix, "bluedata", "100", {360, y, 100, 51}, kBlueValue);
    red->setCheckable(true);
    blue->setCheckable(true);

    settodefault = make(matrix, "settodefault", "Set to Default \n Hold 2 seconds", {30, 750, 200, 60},
                        kHoldReleased);
    // Back button with no text; the matrix constructor gives it the back-arrow stylesheet.
    quit = make(matrix, "quit", "", {330, 750, 120, 60},
                "border:2px solid rgb(200, 200, 200); border-radius:18%;color :white;"
                "background-color:rgb(60,60,60);");
}
