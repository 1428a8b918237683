#pragma once
// Camera command templates as data, and the encoders as functions from
// (command, camera snapshot, template state) to one frame.
//
// The templates are mutable and shared by all encoders of one protocol object:
// an encoder writes the bytes it fills into the row in place and sends the row.
// A byte an encoder does not fill keeps whatever another encoder last wrote
// there. Cameras in the field were set up against exactly that behaviour
// (e.g. the address byte of menu rows over sequenced VISCA over IP), so the
// templates are kept as shared state rather than rebuilt per frame. Only the
// sequenced encoder works on copies, as its header changes on every frame.

#include "camdevice.h"
#include "ctlcmd.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

using Row = std::array<uint8_t, kRowBytes>;

struct CommandTables {
    std::array<Row, kCommandRows> ViscaIP_CmdSet;
    std::array<uint8_t, kCommandRows> ViscaIP_CmdLen;
    std::array<Row, kMenuRows> Visca_MenuCmdSet;
    std::array<Row, kTraceRows> Trace_Ctrl_Cmd;
    std::array<Row, kInquiryRows> ViscaIP_InquiryCmdSet;
    std::array<Row, kPelcoRows> PelcoD_CmdSet;
    std::array<uint8_t, kPelcoRows> PelcoD_CmdLen;
    std::array<Row, kPelcoRows> PelcoP_CmdSet;
    std::array<uint8_t, kPelcoRows> PelcoP_CmdLen;
    Row zoomStopSeq;  // private copy of the zoom-stop row of the sequenced encoder

    // The tables with their stored values.
    static CommandTables initial();
};

// Frame length (8 header bytes + payload up to FF) of a menu or trace row.
int viscaRowFrameLength(const Row &r);

// Everything the encoders keep between frames.
struct EncoderState {
    CommandTables t = CommandTables::initial();
    uint8_t panSpeedByte = 1;
    uint8_t tiltSpeedByte = 1;
    int8_t ipFormatCode = 0;    // last code from the IP video-format table
    int32_t regFormatCode = 0;  // last code from the register video-format table
};

// A snapshot of what an encoder reads about the current camera and the panel.
struct EncodeContext {
    uint8_t camAddr = 1;
    int uartType = 0;
    QString ipString;
    quint16 port = 52381;
    uint8_t presetNumber = 1;
    Cam_StateInfo state;
    float panSpeedFactor = 0.1f;
    float tiltSpeedFactor = 0.1f;
    float zoomSpeedFactor = 0.1f;
    QString cammodel;
    QString resolution;
    QString framerate;
    int baudratenumber = 0;
    std::array<QByteArray, 6> custom;
};

enum class Route {
    None,    // nothing to send
    Serial,  // the serial line chosen by the camera's uartType
    Rs422,   // the RS-422/485 link, whatever the uartType (auxiliary frames)
    Udp,     // the camera's address and port
    Search,  // the search address and port
};

struct Frame {
    Route route = Route::None;
    QByteArray bytes;
    bool presetPause = false;   // sequenced encoder: wait 50 ms before sending
    bool advanceFirst = false;  // sequenced encoder: advance the number before sending
    bool advances = false;      // sequenced encoder: the frame uses a sequence number
};

// Models whose VISCA over IP takes bare payloads and a one-byte video-format code.
extern const QString kModelQX82;  // "QX82*/92*"
extern const QString kModelQX71;  // "QX71*"

std::optional<int> videoFormatRegCode(const QString &resolution, const QString &framerate);
std::optional<int> videoFormatIpCode(const QString &model, const QString &resolution, const QString &framerate);

// Pelco checksums over the first n bytes: sum modulo 256, and exclusive-or.
struct PTZChecksum {
    static uint8_t sum(const uchar *data, int n);
    static uint8_t xorSum(const uchar *data, int n);
};

Frame encodeViscaSerial(EncoderState &e, const EncodeContext &c, int cmd);
Frame encodeViscaIp(EncoderState &e, const EncodeContext &c, int cmd);
Frame encodeViscaSeq(EncoderState &e, const EncodeContext &c, int cmd, const std::array<uint8_t, 4> &seq);
Frame encodePelcoD(EncoderState &e, const EncodeContext &c, int cmd);
Frame encodePelcoP(EncoderState &e, const EncodeContext &c, int cmd);

// The HTTP-side video-format command: the frame for ipString:52381, built from the web selection.
Frame encodeWebVideoFormat(EncoderState &e, const QString &model, const QString &resolution,
                           const QString &framerate);

// Inquiry row n with the camera address written, as sent over the given protocol.
Frame encodeInquiry(EncoderState &e, const EncodeContext &c, int protocol, int n,
                    const std::array<uint8_t, 4> &seq);
