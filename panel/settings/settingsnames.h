#pragma once
// Names of the panel's settings files, groups and keys. They must match the
// files already on deployed boards byte for byte, odd spellings included:
// "wb2clickedid;" keeps its semicolon and "ui label data " its trailing space.

#include <QLatin1String>

namespace settings::names {

// Organisations (folders under the home's .config)
inline constexpr char kLiveOrg[] = "MyApp";
inline constexpr char kProfileOrg[] = "MyApp(not clear)";

// Applications (file = application + ".conf")
inline constexpr char kLockApp[] = "lockflagandcode";
inline constexpr char kLabelApp[] = "rcplabelgroup";
inline constexpr char kSavedFlagsApp[] = "camdatasaveornot";
inline constexpr char kNetworkApp[] = "Networkdata";
inline constexpr char kPageStateApp[] = "main flag and data";
inline constexpr char kSlotTableApp[] = "ui label data ";
inline constexpr char kRs485App[] = "rs485camid";
inline constexpr char kMatrixApp[] = "user matrix page change";
inline constexpr char kProfileApp[] = "saveandloadfile";
inline constexpr char kProfileMatrixApp[] = "user matrix file data";

// File 1
inline constexpr char kLockGroup[] = "lock data";
inline constexpr char kLockFlag[] = "lockflag";
inline constexpr char kLockCode[] = "lockcode";
// File 2
inline constexpr char kLabelGroup[] = "rcplabelgroup";
inline constexpr char kLabelKey[] = "rcplabelgroup";
// File 3
inline constexpr char kSavedFlagsGroup[] = "camdatasaveornot";
inline constexpr char kSavedFlagsKey[] = "savedflaggroup";
// File 4
inline constexpr char kNetworkGroup[] = "networks";
inline constexpr char kDhcp[] = "DHCP";
inline constexpr char kStaticIp[] = "staticIP";
inline constexpr char kStaticNetmask[] = "staticNetmask";
inline constexpr char kStaticGateway[] = "staticGateway";
// File 5 group prefix; file 6 group prefix
inline constexpr char kCameraGroupPrefix[] = "camera";
inline constexpr char kSlotGroupPrefix[] = "camdefaultid";
// File 6 keys
inline constexpr char kViscaType[] = "viscatype";
inline constexpr char kCamModel[] = "cammodel";
inline constexpr char kResolution[] = "resolution";
inline constexpr char kFrameRate[] = "framerate";
inline constexpr char kRcpIdInt[] = "RCPidint";
inline constexpr char kCamIdInt[] = "camidint";
inline constexpr char kIpString[] = "ipstring";
// File 7
inline constexpr char kRs485Group[] = "rs485camidlist";
inline constexpr char kRs485Key[] = "rs485camidlist";
// File 9
inline constexpr char kProfileGroupPrefix[] = "file";
inline constexpr char kProfileFileName[] = "filename";
// Files 8 and 10: "camid" + A + " user matrix page" + M, "file" + P + " user matrix page" + M
inline constexpr char kMatrixGroupPrefix[] = "camid";
inline constexpr char kMatrixPageInfix[] = " user matrix page";

// Per-button key prefixes of files 5 and 9
inline constexpr char kGeometry[] = "geometry";
inline constexpr char kStyleSheet[] = "stylesheet";
inline constexpr char kText[] = "text";
inline constexpr char kEnable[] = "enable";

inline constexpr char kUserMatrixId[] = "usermatrixid";
inline constexpr char kFav1Ids[] = "fav1ids";
inline constexpr char kFav2Ids[] = "fav2ids";

}  // namespace settings::names
