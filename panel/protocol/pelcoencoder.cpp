// Pelco-D and Pelco-P encoders: movement, zoom, focus, presets and menu only.

#include "cmdtables.h"

#include <algorithm>
#include <cmath>

namespace {

// A non-finite value gives 0. Other values are clamped to the int32 range, truncated toward zero,
// and only the low 8 bits are kept. For example, 0.1 × 63 × 1.0 = 6.3 gives 6, and -1 gives 0xFF.
uint8_t lowByte(float v)
{
    if (!std::isfinite(v))
        return 0;
    const double d = std::clamp(double(v), -2147483648.0, 2147483647.0);
    return uint8_t(static_cast<int64_t>(d) & 0xFF);
}

enum class Variant { D, P };

Frame encodePelco(EncoderState &e, const EncodeContext &c, int cmd, Variant v)
{
    if (cmd < 0 || cmd >= kCtlCmdCount)
        return {};
    // The speed bytes are stored for every in-range command, including those that use no speed,
    // and the accessors read them back later.
    e.panSpeedByte = lowByte(c.panSpeedFactor * 63.0f * c.state.ptzSpeed);
    e.tiltSpeedByte = lowByte(c.tiltSpeedFactor * 63.0f * c.state.ptzSpeed);
    if (cmd >= CTL_CUSTOM_1 && cmd <= CTL_CUSTOM_6) {
        // Custom Pelco frames are entered complete, address and checksum included.
        const QByteArray b = c.custom[size_t(cmd - CTL_CUSTOM_1)].left(20);
        if (b.isEmpty())
            return {};
        return {Route::Serial, b};
    }
    // Commands beyond the Pelco rows, or rows whose length is 0, produce no frame.
    if (cmd >= kPelcoRows)
        return {};
    auto &table = v == Variant::D ? e.t.PelcoD_CmdSet : e.t.PelcoP_CmdSet;
    const auto &lens = v == Variant::D ? e.t.PelcoD_CmdLen : e.t.PelcoP_CmdLen;
    const int len = lens[size_t(cmd)];
    if (len == 0)
        return {};
    Row &r = table[size_t(cmd)];
    // Move rows take the pan and tilt speeds in bytes 4 and 5. Preset rows take the preset number
    // in byte 5.
    if (cmd >= CTL_MOVE_UP && cmd <= CTL_MOVE_DOWN_RIGHT) {
        r[4] = e.panSpeedByte;
        r[5] = e.tiltSpeedByte;
    } else if (cmd >= CTL_PRESET_SAVE && cmd <= CTL_PRESET_CLEAR) {
        r[5] = c.presetNumber;
    }
    if (v == Variant::D) {
        r[1] = c.camAddr;
        // Byte 0 is FF, so this equals the usual sum of bytes 1..5.
        r[6] = uint8_t(PTZChecksum::sum(r.data(), 6) + 1);
    } else {
        // Pelco-P addresses count from 0 where the panel's count from 1.
        r[1] = uint8_t(c.camAddr - 1);
        // Pelco-P ends with the exclusive-or of bytes 0 to 6.
        r[7] = PTZChecksum::xorSum(r.data(), 7);
    }
    return {Route::Serial, QByteArray(reinterpret_cast<const char *>(r.data()), len)};
}

}  // namespace

uint8_t PTZChecksum::sum(const uchar *data, int n)
{
    // Adding into an unsigned value and truncating once at the end gives the sum modulo 256.
    unsigned s = 0;
    for (int i = 0; i < n; ++i)
        s += data[i];
    return uint8_t(s);
}

uint8_t PTZChecksum::xorSum(const uchar *data, int n)
{
    uint8_t x = 0;
    for (int i = 0; i < n; ++i)
        x ^= data[i];
    return x;
}

Frame encodePelcoD(EncoderState &e, const EncodeContext &c, int cmd)
{
    return encodePelco(e, c, cmd, Variant::D);
}

Frame encodePelcoP(EncoderState &e, const EncodeContext &c, int cmd)
{
    return encodePelco(e, c, cmd, Variant::P);
}
