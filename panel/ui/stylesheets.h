#pragma once
// The style-sheet texts of the panel. A button's style sheet is the only record
// of how it is drawn: the per-camera page state stores it verbatim and puts it
// back, so these texts must not change.

#include <QString>

namespace style {

// Page buttons
inline constexpr const char kNormal[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:black;";
inline constexpr const char kSelected[] =
    "border:2px solid rgb(200, 200, 200) ;color :black ; font-weight: bold ;font-size:16px ; "
    "background-color:rgb(255,140,0); border-radius:10%; ";
inline constexpr const char kUnavailable[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:gray;";
inline constexpr const char kReadout[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; text-align:top;background-color:black;";
inline constexpr const char kReadoutUnavailable[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; text-align:top; background-color:gray;";
inline constexpr const char kKnob1Value[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%;background-color:red;text-align:top;";
inline constexpr const char kKnob2Value[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%;background-color:blue;text-align:top;";
inline constexpr const char kBackArrow[] =
    "border:2px solid rgb(200, 200, 200); border-radius:18%;color :white;text-align:left;"
    "background-color:rgb(60,60,60);font-size:15px;font-weight: bold ;  padding-left: 10px;"
    "padding-right: 10px;  image: url(/opt/UI/-07.png);";
inline constexpr const char kNextArrow[] =
    "border:2px solid rgb(200, 200, 200); border-radius:18%;color :white;text-align:left;"
    "background-color:rgb(60,60,60);font-size:15px;font-weight: bold ;  padding-left: 10px;"
    "padding-right: 10px;  image: url(/opt/UI/-08.png);";
inline constexpr const char kHeldNormal[] =
    "border:2px solid rgb(255, 140, 0) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:black; ";
inline constexpr const char kHeldSelected[] =
    "border:2px solid rgb(255, 140, 0) ;color :black ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color: rgb(255, 140, 0);";
inline constexpr const char kHeldUnavailable[] =
    "border:2px solid rgb(255, 140, 0) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color: gray;";
inline constexpr const char kHelpHeld[] =
    "border:2px solid rgb(255,140,0) ;border-radius:18%;color :white;text-align:left;"
    "background-color:rgb(60,60,60);padding-left: 1px; padding-right: 19px;"
    "image: url(/opt/UI/-05.png);";
inline constexpr const char kHelpReleased[] =
    "border:2px solid rgb(200,200,200) ;border-radius:18%;color :white;text-align:left;"
    "background-color:rgb(60,60,60);padding-left: 1px; padding-right: 19px;"
    "image: url(/opt/UI/-05.png);";

// Menu column
inline constexpr const char kMenuNormal[] =
    "border:2px solid rgb(200, 200, 200) ;color :white ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:rgb(60,60,60);";
inline constexpr const char kMenuChosen[] =
    "border:2px solid rgb(200, 200, 200) ;color :black ; font-weight: bold ;font-size:16px ; "
    "border-radius:10%; background-color:white;";

// Main window and stacks
inline constexpr const char kWindow[] = "QWidget {\n    background-color:black /* 设置为红色 */\n}";
inline constexpr const char kTransparent[] = "background-color:transparent";

// Status line
inline constexpr const char kStatusGreen[] =
    "color:rgb(0,255,0);border: none; qproperty-alignment: 'AlignCenter';font-weight: bold ;"
    "font-size:14px ;";
inline constexpr const char kStatusOrange[] =
    "color:rgb(255, 140, 0);border: none; qproperty-alignment: 'AlignCenter';font-weight: bold ;"
    "font-size:14px ;";

// Camera buttons
inline constexpr const char kCamNormal[] =
    "background-color:rgb(0,0,60); border-radius:20%; border:2px solid rgb(200, 200, 200); "
    "color :white;font-weight: bold ;font-size:16px ;";
inline constexpr const char kCamChosenIp[] =
    "background-color:rgb(0,113,61); border-radius:20%; border:2px solid rgb(200, 200, 200); "
    "color :black;font-weight: bold ;font-size:16px ;";
inline constexpr const char kCamChosenSerial[] =
    "background-color:rgb(0,125,186); border-radius:20%; border:2px solid rgb(200, 200, 200); "
    "color :black;font-weight: bold ;font-size:16px ;";

// Board image folder. On the board the images live in /opt/UI; a simulated
// board without them uses the images built into the program.
QString imageDir();
// A board image by its file name ("-07.png").
QString imagePath(const QString &fileName);
// The style text with its "/opt/UI/" image references resolved for this board.
QString resolved(const char *text);
QString resolved(const QString &text);

}  // namespace style
