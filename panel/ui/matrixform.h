/*
 * Declares Ui_matrix, which holds pointers to every widget on the colour matrix page, and the
 * matrixstyle stylesheets that mark which axis is chosen. The per-axis arrays are indexed
 * 0..kAxes-1 in R, MG, B, CY, G, YL order. matrix relies on that order for settings keys,
 * button-group IDs and Cam_StateInfo fields. The pointers stay null until setupUi runs, and the
 * widgets are then owned by the page passed to it.
 */
#pragma once
// Widgets of the colour matrix page, built in code with their object names.

#include <QPushButton>
#include <array>

class QWidget;

class Ui_matrix
{
public:
    static constexpr int kAxes = 6;  // R, MG, B, CY, G, YL

    QPushButton *quit = nullptr;
    QPushButton *mode = nullptr;
    QPushButton *usermatrix = nullptr;
    QPushButton *settodefault = nullptr;
    // Buttons used as value displays; matrix only changes their text and style.
    QPushButton *modedata = nullptr;
    QPushButton *usermatrixdata = nullptr;
    std::array<QPushButton *, kAxes> axisLabel{};  // rset .. ylset
    std::array<QPushButton *, kAxes> gainToggle{};  // rgain .. ylgain
    std::array<QPushButton *, kAxes> hueToggle{};   // rhue .. ylhue
    std::array<QPushButton *, kAxes> gainData{};    // rgaindata .. ylgaindata
    std::array<QPushButton *, kAxes> hueData{};     // rhuedata .. ylhuedata
    QPushButton *red = nullptr;
    QPushButton *blue = nullptr;
    QPushButton *reddata = nullptr;
    QPushButton *bluedata = nullptr;

    void setupUi(QWidget *matrix);
};

namespace matrixstyle {
// Unchosen value look, green text. kValueChosen turns the chosen axis's values red.
inline constexpr const char kValue[] =
    "border:2px solid rgb(200, 200, 200);color :rgb(0,255,0); font-size: 16px;font-weight: bold; "
    "border-radius:10%;text-align:top;";
inline constexpr const char kRedValue[] =
    "border:2px solid rgb(200, 200, 200);color :white; font-size: 16px;font-weight: bold; "
    "border-radius:10%;text-align:top;background-color:red;";
inline constexpr const char kBlueValue[] =
    "border:2px solid rgb(200, 200, 200);color :white; font-size: 16px;font-weight: bold; "
    "border-radius:10%;text-align:top;background-color:blue;";
// Axis names are green, and the chosen axis name turns red through kAxisLabelChosen.
inline constexpr const char kAxisLabel[] =
    "border:none ;color :rgb(0,255,0); font-size: 18px;font-weight: bold; border-radius:10%;";
inline constexpr const char kAxisLabelChosen[] =
    "border:none ;color :red; font-size: 18px;font-weight: bold; border-radius:10%;";
inline constexpr const char kValueChosen[] =
    "border:2px solid rgb(200, 200, 200);color :red; font-size: 16px;font-weight: bold; "
    "border-radius:10%;text-align:top;";
inline constexpr const char kToggle[] =
    "border:2px solid rgb(200, 200, 200);color :white; font-size: 16px;font-weight: bold; "
    "border-radius:10%;";
// Chosen toggles get an orange fill with black text; selectAxis puts it on both toggles of the
// chosen axis or on both red and blue.
inline constexpr const char kToggleChosen[] =
    "border:2px solid rgb(200, 200, 200) ;color :black ; font-size: 16px;font-weight: bold ; "
    "background-color:rgb(255,140,0); border-radius:10%; ";
// Differs from kHoldReleased only by an orange border, shown while Set to Default is held.
inline constexpr const char kHoldPressed[] =
    "border:2px solid rgb(255, 140, 0) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%;  ";
inline constexpr const char kHoldReleased[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%;  ";
}  // namespace matrixstyle
