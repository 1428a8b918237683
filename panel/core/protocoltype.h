#pragma once

// Protocol of a camera record and of every command that is sent.
// Stored as int in records and settings files, so it stays a plain enum.
enum Protocol_Type : int {
    PROTOCOL_PELCO_D = 0,
    PROTOCOL_PELCO_P = 1,
    PROTOCOL_VISCA = 2,
    PROTOCOL_VISCA_IP = 3,
    PROTOCOL_ONVIF = 4,
    PROTOCOL_VISCA_IP_SEQ = 5,
};
// Outside the enumeration: no protocol chosen yet.
constexpr int PROTOCOL_NONE = 6;

// Connection status of the current camera (gCurrenConnectStatus).
enum Connect_Status : int {
    CONNECT_IDLE = 0,
    CONNECT_SEARCHING = 1,
    CONNECT_CONNECTING = 2,
    CONNECT_CONNECTED = 3,
    CONNECT_FAILED = 4,
};
