// The three VISCA encoders. They write the variable bytes into the shared
// template row (see cmdtables.h) and return the bytes to put on the wire.

#include "cmdtables.h"
#include "globals.h"

#include <algorithm>
#include <cmath>

namespace {

// Which encoder is calling fillRow, and so which of the serial, plain IP and sequenced IP byte
// layouts it writes.
enum class Kind { Serial, Ip, Seq };

constexpr int P = 8;  // payload byte k of a row is row byte P + k

// Low byte of the integer part (towards zero) of v; out-of-range values saturate first.
uint8_t lowByte(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamping keeps the int64_t conversion defined; 300.7 becomes 300, giving 0x2C, and -1.5
    // becomes -1, giving 0xFF.
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return uint8_t(static_cast<int64_t>(v) & 0xFF);
}

// Writes the low 8 bits of v as two nibbles, high first, into payload bytes payloadIndex and
// payloadIndex+1; 0x3A becomes 0x03 0x0A.
void putPair(Row &r, int payloadIndex, int v)
{
    r[P + payloadIndex] = uint8_t((v >> 4) & 0x0F);
    r[P + payloadIndex + 1] = uint8_t(v & 0x0F);
}

// Writes the low 16 bits of v as four nibbles, high first; 0x1234 becomes 01 02 03 04.
void putQuad(Row &r, int payloadIndex, int v)
{
    r[P + payloadIndex] = uint8_t((v >> 12) & 0x0F);
    r[P + payloadIndex + 1] = uint8_t((v >> 8) & 0x0F);
    r[P + payloadIndex + 2] = uint8_t((v >> 4) & 0x0F);
    r[P + payloadIndex + 3] = uint8_t(v & 0x0F);
}

// Colours 1..5 pick their own field and every other value gives the B gain; the callers only pass
// 1..6.
int matrixGain(const Cam_StateInfo &s, int colour)
{
    switch (colour) {
    case 1: return s.matrixGainMG;
    case 2: return s.matrixGainR;
    case 3: return s.matrixGainYL;
    case 4: return s.matrixGainG;
    case 5: return s.matrixGainCY;
    default: return s.matrixGainB;
    }
}

float matrixHue(const Cam_StateInfo &s, int colour)
{
    switch (colour) {
    case 1: return s.matrixHueMG;
    case 2: return s.matrixHueR;
    case 3: return s.matrixHueYL;
    case 4: return s.matrixHueG;
    case 5: return s.matrixHueCY;
    default: return s.matrixHueB;
    }
}

// Speed byte = 1 + factor * 23 * ptzSpeed, truncated; factor 1 and ptzSpeed 0.5 give 12.5, so 12.
// The result is kept in EncoderState for the move rows that fillRow writes next.
void computeSpeeds(EncoderState &e, const EncodeContext &c)
{
    e.panSpeedByte = lowByte(1.0f + c.panSpeedFactor * 23.0f * c.state.ptzSpeed);
    e.tiltSpeedByte = lowByte(1.0f + c.tiltSpeedFactor * 23.0f * c.state.ptzSpeed);
}

// Writes the bytes this encoder fills for command row cmd. Bytes it leaves
// alone keep what the row holds (stored value or another encoder's last write).
void fillRow(EncoderState &e, const EncodeContext &c, int cmd, Kind k)
{
    // Writes go into the shared row in e.t, so later calls, including other encoders, see them.
    Row &r = e.t.ViscaIP_CmdSet[cmd];
    const Cam_StateInfo &s = c.state;
    const bool S = k == Kind::Serial, I = k == Kind::Ip, Q = k == Kind::Seq;
    switch (cmd) {
    case CTL_MOVE_UP: case CTL_MOVE_DOWN: case CTL_MOVE_LEFT: case CTL_MOVE_RIGHT:
    case CTL_MOVE_UP_LEFT: case CTL_MOVE_UP_RIGHT: case CTL_MOVE_DOWN_LEFT: case CTL_MOVE_DOWN_RIGHT:
        r[P + 4] = e.panSpeedByte;
        r[P + 5] = e.tiltSpeedByte;
        break;
    case CTL_MOVE_STOP:
        // A serial stop still carries the current speeds, while both IP kinds send zero speed
        // bytes.
        r[P + 4] = S ? e.panSpeedByte : 0;
        r[P + 5] = S ? e.tiltSpeedByte : 0;
        break;
    case CTL_ZOOM_WIDE: case CTL_ZOOM_TELE:
        // Only the low nibble of byte 4 changes and the stored high nibble stays; zoomSpeed 1 with
        // factor 0.5 gives 3.5, so 3.
        r[P + 4] = uint8_t((r[P + 4] & 0xF0) | (lowByte(s.zoomSpeed * 7.0f * c.zoomSpeedFactor) & 0x0F));
        break;
    case CTL_PRESET_SAVE: case CTL_PRESET_CALL: case CTL_PRESET_CLEAR:
        r[P + 5] = c.presetNumber;
        break;
    case CTL_RGAIN_UP: case CTL_RGAIN_DOWN:
        if (!S)
            putPair(r, 6, s.rGain);
        break;
    case CTL_BGAIN_UP: case CTL_BGAIN_DOWN:
        if (!S)
            putPair(r, 6, s.bGain);
        break;
    case CTL_PRESET_SPEED:
        // Preset 1 is sent as 0; presetNumber 0 would wrap to 255.
        r[P + 5] = uint8_t(c.presetNumber - 1);
        break;
    case CTL_SHUTTER_DIRECT:
        // The sequenced protocol sends the truncated shutter level, and the other two send the
        // shutter index.
        putPair(r, 6, Q ? lowByte(s.shutterLevel) : s.shutterIndex);
        break;
    case CTL_IRIS_DIRECT:
        if (S) {
            // The index comes from knob bounds; keep a stray value inside the table.
            const int idx = std::clamp(s.irisIndex, 0, int(iriscmdvalue.size()) - 1);
            putPair(r, 6, iriscmdvalue[size_t(idx)]);
        } else {
            // Plain IP sends the raw iris index, and the sequenced protocol sends the truncated
            // iris level.
            putPair(r, 6, I ? s.irisIndex : lowByte(s.irisLevel));
        }
        break;
    case CTL_BGAIN_DIRECT: putPair(r, 6, s.bGain); break;
    case CTL_RGAIN_DIRECT: putPair(r, 6, s.rGain); break;
    case CTL_SATURATION_DIRECT: r[P + 7] = s.saturation; break;
    case CTL_SATURATION_DIRECT_A1:
        if (I)
            r[P + 7] = s.saturation;
        break;
    case CTL_SET_A9: r[P + 4] = s.valueA9; break;
    case CTL_HUE_DIRECT: r[P + 7] = uint8_t(s.hue); break;
    case CTL_APERTURE_DIRECT:
        if (!Q)
            putPair(r, 6, s.aperture);
        break;
    case CTL_7E_0200_SET:
        if (S)
            r[P + 5] = s.userMatrixPage;
        break;
    case CTL_7E_023F_SET:
        if (S)
            r[P + 6] = s.userMatrixPage;
        break;
    case CTL_7E_0212_SET:
        if (S)
            r[P + 5] = s.matrixMode;
        break;
    case CTL_MATRIX_GAIN:
        if (S) {
            r[P + 6] = uint8_t(s.matrixColour);
            // Colour outside 1..6 writes only the colour byte and leaves the gain nibbles as
            // stored. Gain 0 gives (0+10)*10+30 = 130 = 0x82, so nibbles 8 and 2.
            if (s.matrixColour >= 1 && s.matrixColour <= 6)
                putPair(r, 7, (matrixGain(s, s.matrixColour) + 10) * 10 + 30);
        }
        break;
    case CTL_MATRIX_HUE:
        if (S) {
            r[P + 6] = uint8_t(s.matrixColour);
            if (s.matrixColour >= 1 && s.matrixColour <= 6)
                putPair(r, 7, int(std::floor(double(matrixHue(s, s.matrixColour)) + 128.0 + 0.5)));
        }
        break;
    case CTL_SET_A1: r[P + 7] = s.valueA1; break;
    case CTL_SET_A2: r[P + 7] = s.valueA2; break;
    case CTL_GAMMA: r[P + 4] = Q ? lowByte(s.gammaLevel) : uint8_t(s.gamma); break;
    case CTL_SET_AA: r[P + 4] = s.valueAA; break;
    case CTL_SET_58: r[P + 4] = uint8_t(s.value58 + 1); break;
    case CTL_NR:
        if (!Q)
            r[P + 4] = s.nrLevel;
        break;
    case CTL_NR_2D: r[P + 4] = s.nr2dLevel; break;
    case CTL_SET_A5:
        // nrMode 0 and 1 go to this row unchanged, and any higher mode writes 0 here.
        if (I)
            r[P + 4] = s.nrMode < 2 ? s.nrMode : 0;
        break;
    case CTL_NR_ALT:
        // Modes above 1 are sent here as mode minus one (3 gives 2); modes 0 and 1 write 0.
        if (I)
            r[P + 4] = s.nrMode > 1 ? uint8_t(s.nrMode - 1) : 0;
        break;
    case CTL_SET_54: r[P + 4] = s.nr3dLevel; break;
    case CTL_NR_2D3D:
        if (!Q) {
            r[P + 4] = s.nr2dLevel;
            r[P + 5] = s.nr3dLevel;
        }
        break;
    case CTL_7E_0446_SET:
        if (!Q)
            putPair(r, 5, s.value7E0446);
        break;
    case CTL_FOCUS_DIRECT:
        if (!Q)
            putQuad(r, 4, s.focusPosition);
        break;
    case CTL_GAIN_DIRECT:
        if (!Q)
            putPair(r, 6, lowByte(s.gainLevel));
        break;
    // Serial keeps only the low nibble of value51; the IP kinds send the whole byte.
    case CTL_SET_51_VALUE: r[P + 7] = S ? uint8_t(s.value51 & 0x0F) : s.value51; break;
    case CTL_SET_2C: r[P + 4] = Q ? s.value2CSeq : lowByte(s.value2C); break;
    case CTL_7E_0146_SET:
        if (!Q)
            putPair(r, 5, s.value7E0146 + 31);
        break;
    case CTL_7E_0145_SET:
        if (!Q)
            putPair(r, 5, s.value7E0145 + 31);
        break;
    case CTL_7E_0445_SET:
        if (!Q) {
            // The high nibble comes from value+48 and the low nibble from the value itself; 2
            // gives 3 and 2.
            r[P + 5] = uint8_t(((s.value7E0445 + 48) >> 4) & 15);
            r[P + 6] = uint8_t(s.value7E0445 & 15);
        }
        break;
    case CTL_EXPCOMP_DIRECT:
        if (S) {
            // This model steps exposure compensation in 1.5 units around a centre of 7.
            const int v = c.cammodel == kModelQX71 ? int(std::round(double(s.expComp) / 1.5)) + 7
                                                   : lowByte(s.expComp);
            putPair(r, 6, v);
        } else if (I) {
            // Plain IP adds 5 before truncating, so -5 is sent as 0.
            putPair(r, 6, lowByte(s.expComp + 5));
        }
        break;
    case CTL_ZOOM_DIRECT:
        if (!Q)
            putQuad(r, 4, s.zoomPosition);
        break;
    case CTL_VIDEO_FORMAT_IP:
        if (I) {
            // When the pair has no code, the code kept in EncoderState from an earlier success is
            // sent again. QX82 takes it as one byte at payload 5, and other models as two nibbles
            // at payload 4 and 5.
            if (const auto code = videoFormatIpCode(c.cammodel, c.resolution, c.framerate))
                e.ipFormatCode = int8_t(*code);
            if (c.cammodel == kModelQX82)
                r[P + 5] = uint8_t(e.ipFormatCode);
            else
                putPair(r, 4, e.ipFormatCode);
        }
        break;
    case CTL_VIDEO_FORMAT_REG:
        if (S) {
            // As with the IP code, an unknown pair resends the last register code found.
            if (const auto code = videoFormatRegCode(c.resolution, c.framerate))
                e.regFormatCode = *code;
            putPair(r, 5, e.regFormatCode);
        }
        break;
    case CTL_BAUDRATE_REG:
        if (S)
            r[P + 6] = uint8_t(c.baudratenumber);
        break;
    default:
        break;
    }
}

QByteArray bytesOf(const Row &r, int from, int to)
{
    // Bytes from index from up to, but not including, to; callers keep both within the row.
    return QByteArray(reinterpret_cast<const char *>(r.data()) + from, to - from);
}

bool isAux(int cmd) { return cmd >= CTL_AUX_AXIS1_PLUS && cmd <= CTL_AUX_AXIS2_MINUS; }

// The checksum is the bitwise NOT of the sum of bytes 2..7, kept to its low byte. Bytes 0..8 go
// out on RS-422 with no address byte written, the same for every encoder.
Frame auxFrame(EncoderState &e, int cmd)
{
    Row &r = e.t.ViscaIP_CmdSet[cmd];
    unsigned sum = 0;
    for (int i = 2; i < 8; ++i)
        sum += r[i];
    r[8] = uint8_t(~sum);
    return {Route::Rs422, bytesOf(r, 0, 9)};
}

// The menu or trace row of a value 156..172.
Row *extraRow(EncoderState &e, int cmd)
{
    // Returns null for any value outside the menu and trace ranges; the encoders dereference the
    // result without checking.
    if (cmd >= CTL_MENU_ENTER && cmd <= CTL_MENU_EXT_5)
        return &e.t.Visca_MenuCmdSet[size_t(cmd - CTL_MENU_ENTER)];
    if (cmd == CTL_TRACE_START || cmd == CTL_TRACE_STOP)
        return &e.t.Trace_Ctrl_Cmd[size_t(cmd - CTL_TRACE_START)];
    return nullptr;
}

QByteArray customBytes(const EncodeContext &c, int cmd)
{
    // Indexed from CTL_CUSTOM_1, and at most the first 20 bytes of the entry are used.
    return c.custom[size_t(cmd - CTL_CUSTOM_1)].left(20);
}

bool isCustom(int cmd) { return cmd >= CTL_CUSTOM_1 && cmd <= CTL_CUSTOM_6; }

void putSeq(Row &r, const std::array<uint8_t, 4> &seq)
{
    // The four sequence bytes fill row bytes 4..7, the header part just before payload byte P.
    std::copy(seq.begin(), seq.end(), r.begin() + 4);
}

Frame searchFrame(const EncoderState &e)
{
    const Row &r = e.t.ViscaIP_CmdSet[CTL_IP_SEARCH];
    // The stored row up to its stored length, with no address or sequence written.
    return {Route::Search, bytesOf(r, 0, e.t.ViscaIP_CmdLen[CTL_IP_SEARCH])};
}

}  // namespace

// Order of checks: range, aux rows, the IP-only reset and search, table rows, custom entries, then
// menu and trace rows. The address byte is 0x80 + camAddr, so camera 1 gives 0x81.
Frame encodeViscaSerial(EncoderState &e, const EncodeContext &c, int cmd)
{
    if (cmd < 0 || cmd >= kCtlCmdCount)
        return {};
    // Search returns empty a few lines down anyway, so it skips the speed update.
    if (cmd != CTL_IP_SEARCH)
        computeSpeeds(e, c);
    const uint8_t addr = uint8_t(0x80 + c.camAddr);
    if (isAux(cmd))
        return auxFrame(e, cmd);
    // The reset and search messages belong to the IP link; a serial camera gets neither.
    if (cmd == CTL_IP_SEQ_RESET || cmd == CTL_IP_SEARCH)
        return {};
    if (cmd < kCommandRows) {
        const int len = e.t.ViscaIP_CmdLen[size_t(cmd)];
        // A stored length of 0 means the row has no command, so nothing is sent.
        if (len == 0)
            return {};
        fillRow(e, c, cmd, Kind::Serial);
        Row &r = e.t.ViscaIP_CmdSet[size_t(cmd)];
        r[P] = addr;
        // ViscaIP_CmdLen counts from row byte 0, so serial sends len - P bytes: the payload
        // without the 8-byte header.
        return {Route::Serial, bytesOf(r, P, len)};
    }
    if (isCustom(cmd)) {
        QByteArray b = customBytes(c, cmd);
        if (b.isEmpty())
            return {};
        // The first byte of a custom serial entry is always replaced by this camera's address.
        b[0] = char(addr);
        return {Route::Serial, b};
    }
    Row *r = extraRow(e, cmd);
    (*r)[P] = addr;
    return {Route::Serial, bytesOf(*r, P, viscaRowFrameLength(*r))};
}

Frame encodeViscaIp(EncoderState &e, const EncodeContext &c, int cmd)
{
    if (cmd < 0 || cmd >= kCtlCmdCount)
        return {};
    if (cmd == CTL_IP_SEARCH)
        return searchFrame(e);
    computeSpeeds(e, c);
    if (isAux(cmd))
        return auxFrame(e, cmd);
    // QX82 is sent the payload only, and other models the whole row with its 8-byte header.
    const bool payloadOnly = c.cammodel == kModelQX82;
    if (cmd == CTL_IP_SEQ_RESET) {
        // A control message without a VISCA payload: sent as stored, never given an address.
        const Row &r = e.t.ViscaIP_CmdSet[CTL_IP_SEQ_RESET];
        return {Route::Udp, bytesOf(r, 0, e.t.ViscaIP_CmdLen[CTL_IP_SEQ_RESET])};
    }
    if (cmd < kCommandRows) {
        const int len = e.t.ViscaIP_CmdLen[size_t(cmd)];
        if (len == 0)
            return {};
        fillRow(e, c, cmd, Kind::Ip);
        Row &r = e.t.ViscaIP_CmdSet[size_t(cmd)];
        // The IP link always uses address 0x81, whatever camAddr is.
        r[P] = 0x81;
        return {Route::Udp, bytesOf(r, payloadOnly ? P : 0, len)};
    }
    if (isCustom(cmd)) {
        // Custom commands for this protocol are entered as whole VISCA-over-IP
        // frames; the camera takes the payload without the header.
        const QByteArray b = customBytes(c, cmd);
        // An entry shorter than the 8-byte header is refused; since customBytes stops at 20 bytes,
        // at most 12 payload bytes are sent.
        if (b.size() < 8)
            return {};
        return {Route::Udp, b.mid(8)};
    }
    Row *r = extraRow(e, cmd);
    (*r)[P] = 0x81;
    return {Route::Udp, bytesOf(*r, payloadOnly ? P : 0, viscaRowFrameLength(*r))};
}

Frame encodeViscaSeq(EncoderState &e, const EncodeContext &c, int cmd, const std::array<uint8_t, 4> &seq)
{
    if (cmd < 0 || cmd >= kCtlCmdCount)
        return {};
    if (cmd == CTL_IP_SEARCH)
        return searchFrame(e);
    computeSpeeds(e, c);
    // The auxiliary device hangs on the RS-422/485 link whatever the camera protocol.
    if (isAux(cmd))
        return auxFrame(e, cmd);
    if (cmd == CTL_ZOOM_STOP) {
        // Sent from a private copy so it cannot be disturbed by writes to the shared row.
        Row r = e.t.zoomStopSeq;
        putSeq(r, seq);
        r[P] = 0x81;
        Frame f{Route::Udp, bytesOf(r, 0, e.t.ViscaIP_CmdLen[CTL_ZOOM_STOP])};
        f.advances = true;
        return f;
    }
    if (cmd < kCommandRows) {
        const int len = e.t.ViscaIP_CmdLen[size_t(cmd)];
        // The reset row belongs to the plain IP encoder; the sequenced protocol never sends it
        // here.
        if (len == 0 || cmd == CTL_IP_SEQ_RESET)
            return {};
        fillRow(e, c, cmd, Kind::Seq);
        // fillRow's value bytes land in the shared row, but the sequence and address go only into
        // this copy, so the shared header stays as stored.
        Row r = e.t.ViscaIP_CmdSet[size_t(cmd)];
        putSeq(r, seq);
        r[P] = 0x81;
        Frame f{Route::Udp, bytesOf(r, 0, len)};
        f.advances = true;
        f.advanceFirst = true;
        f.presetPause = cmd == CTL_PRESET_SAVE || cmd == CTL_PRESET_CALL || cmd == CTL_PRESET_CLEAR;
        return f;
    }
    if (isCustom(cmd)) {
        const QByteArray b = customBytes(c, cmd);
        // Header bytes 0..1 are 01 00, byte 3 holds the payload length (at most 20 from
        // customBytes) and bytes 4..7 the sequence. An empty entry still goes out as a bare
        // header.
        QByteArray frame("\x01\x00\x00\x00\x00\x00\x00\x01", 8);
        frame[3] = char(b.size());
        for (int i = 0; i < 4; ++i)
            frame[4 + i] = char(seq[size_t(i)]);
        frame += b;
        Frame f{Route::Udp, frame};
        f.advances = true;
        return f;
    }
    // Menu and trace rows keep the address byte another encoder last wrote.
    Row r = *extraRow(e, cmd);
    putSeq(r, seq);
    Frame f{Route::Udp, bytesOf(r, 0, viscaRowFrameLength(r))};
    f.advances = true;
    return f;
}

// Builds the IP video-format message from captions alone, without an EncodeContext, and keeps the
// same fallback to the last code found.
Frame encodeWebVideoFormat(EncoderState &e, const QString &model, const QString &resolution,
                           const QString &framerate)
{
    if (const auto code = videoFormatIpCode(model, resolution, framerate))
        e.ipFormatCode = int8_t(*code);
    Row &r = e.t.ViscaIP_CmdSet[CTL_VIDEO_FORMAT_IP];
    r[P] = 0x81;
    if (model == kModelQX82) {
        r[P + 5] = uint8_t(e.ipFormatCode);
        // QX82 gets the 7 payload bytes from P; other models get the whole row up to its stored
        // length.
        return {Route::Udp, bytesOf(r, P, P + 7)};
    }
    putPair(r, 4, e.ipFormatCode);
    return {Route::Udp, bytesOf(r, 0, e.t.ViscaIP_CmdLen[CTL_VIDEO_FORMAT_IP])};
}

// The camera address is written into the shared inquiry row for every protocol. Only the sequenced
// protocol gets the header, with its sequence bytes, from a copy; plain IP and serial send the
// payload only. Any other protocol value gives an empty frame.
Frame encodeInquiry(EncoderState &e, const EncodeContext &c, int protocol, int n,
                    const std::array<uint8_t, 4> &seq)
{
    if (n < 0 || n >= kInquiryCount)
        return {};
    Row &r = e.t.ViscaIP_InquiryCmdSet[size_t(n)];
    r[P] = uint8_t(0x80 + c.camAddr);
    const int len = viscaRowFrameLength(r);
    switch (protocol) {
    case PROTOCOL_VISCA_IP_SEQ: {
        Row copy = r;
        putSeq(copy, seq);
        Frame f{Route::Udp, bytesOf(copy, 0, len)};
        f.advances = true;
        return f;
    }
    case PROTOCOL_VISCA_IP:
        return {Route::Udp, bytesOf(r, P, len)};
    case PROTOCOL_VISCA:
        return {Route::Serial, bytesOf(r, P, len)};
    default:
        return {};
    }
}
