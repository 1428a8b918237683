/*
 * Holds the simulated camera's settings and answers VISCA payloads against them. answerVisca
 * checks the frame shape and hands each command to applyCommand, which updates the matching
 * CamState field; every command then gets an acknowledgement and a completion. Inquiry replies are
 * built from the same fields through valueReply and posReply. set() fills a CamState from
 * key=value text before any payload arrives, so command-line state and later commands write the
 * same fields.
 */
#include "camstate.h"

#include <QStringList>

namespace {

// Builds a byte array from a list of byte values; the char cast keeps only the low eight bits of
// each int.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(char(v));
    return out;
}

// Joins the low nibbles of count bytes starting at from, most significant first: bytes 01 02 03 04
// starting at index 4 give 0x1234. The caller must keep from + count within p.
int nibbles(const QByteArray &p, int from, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 4) | (uint8_t(p.at(from + i)) & 0x0F);
    return v;
}

// Encodes only the low eight bits of v, as two nibbles in the last two value bytes: v = 0x80 gives
// y0 50 00 00 08 00 FF.
QByteArray valueReply(uint8_t a, int v)  // y0 50 00 00 0p 0q FF
{
    return bytes({a, 0x50, 0, 0, (v >> 4) & 15, v & 15, 0xFF});
}

// Sends the low sixteen bits of v as four nibbles: focus 0x1000 gives y0 50 01 00 00 00 FF.
QByteArray posReply(uint8_t a, int v)  // y0 50 0p 0q 0r 0s FF
{
    return bytes({a, 0x50, (v >> 12) & 15, (v >> 8) & 15, (v >> 4) & 15, v & 15, 0xFF});
}

// Updates s from a payload that answerVisca has already checked. A command it does not recognise,
// or one of the wrong length, changes nothing, yet the caller still acknowledges it.
void applyCommand(CamState &s, const QByteArray &p)
{
    const int n = p.size();
    // Matches prefix against p[1], p[2] and so on, and returns false if the payload runs out
    // first, so callers test the category and item bytes that follow the address byte.
    auto is = [&p, n](std::initializer_list<int> prefix) {
        int i = 1;
        for (int b : prefix) {
            if (i >= n || uint8_t(p.at(i)) != b)
                return false;
            ++i;
        }
        return true;
    };
    // Six-byte commands carry one value byte at index 4. Power and backlight are on only for 0x02,
    // and any other byte turns them off. Focus mode ignores values above 0x03, while AE and
    // white-balance modes take any byte. Nine-byte gain, shutter and iris commands read the
    // nibbles at indexes 6 and 7; zoom and focus read indexes 4 to 7. The seven-byte preset
    // command stores the byte at index 5.
    if (n == 6 && is({0x01, 0x04, 0x00}))
        s.power = uint8_t(p.at(4)) == 0x02;
    else if (n == 6 && is({0x01, 0x04, 0x38}) && uint8_t(p.at(4)) <= 0x03)
        s.focusMode = uint8_t(p.at(4));
    else if (n == 6 && is({0x01, 0x04, 0x39}))
        s.aeMode = uint8_t(p.at(4));
    else if (n == 6 && is({0x01, 0x04, 0x35}))
        s.wbMode = uint8_t(p.at(4));
    else if (n == 6 && is({0x01, 0x04, 0x33}))
        s.blc = uint8_t(p.at(4)) == 0x02;
    else if (n == 9 && is({0x01, 0x04, 0x43}))
        s.rGain = nibbles(p, 6, 2);
    else if (n == 9 && is({0x01, 0x04, 0x44}))
        s.bGain = nibbles(p, 6, 2);
    else if (n == 9 && is({0x01, 0x04, 0x4A}))
        s.shutter = nibbles(p, 6, 2);
    else if (n == 9 && is({0x01, 0x04, 0x4B}))
        s.iris = nibbles(p, 6, 2);
    else if (n == 9 && is({0x01, 0x04, 0x4C}))
        s.gain = nibbles(p, 6, 2);
    else if (n == 9 && is({0x01, 0x04, 0x47}))
        s.zoomPos = nibbles(p, 4, 4);
    else if (n == 9 && is({0x01, 0x04, 0x48}))
        s.focusPos = nibbles(p, 4, 4);
    else if (n == 7 && is({0x01, 0x04, 0x3F}))
        s.lastPreset = uint8_t(p.at(5));
}

}  // namespace

// Parses one key=value pair with both sides lowercased; a missing '=' or an empty key is rejected.
// focusmode and blc take words. Every other key takes a number read with base 0, so "0x7F", "127"
// and "0177" all give 127. Numbers outside 0..0xFFFF fail before the key is looked up, and aemode
// and wbmode further need 0..0xFF.
bool CamState::set(const QString &keyValue)
{
    const int eq = keyValue.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    const QString key = keyValue.left(eq).toLower();
    const QString value = keyValue.mid(eq + 1).toLower();
    // A focusmode or blc value other than these words falls through to number parsing, then fails
    // because no number key matches.
    if (key == QLatin1String("focusmode") && (value == QLatin1String("auto") || value == QLatin1String("manual"))) {
        focusMode = value == QLatin1String("auto") ? 0x02 : 0x03;
        return true;
    }
    if (key == QLatin1String("blc") && (value == QLatin1String("on") || value == QLatin1String("off"))) {
        blc = value == QLatin1String("on");
        return true;
    }
    bool ok = false;
    const int v = value.toInt(&ok, 0);
    if (!ok || v < 0 || v > 0xFFFF)
        return false;
    // Lists the number keys and the field each one writes; the first name that matches stores v
    // unchanged.
    const struct {
        const char *name;
        int *field;
    } ints[] = {{"rgain", &rGain}, {"bgain", &bGain}, {"shutter", &shutter}, {"iris", &iris},
                {"gain", &gain}, {"zoom", &zoomPos}, {"focus", &focusPos}};
    for (const auto &f : ints) {
        if (key == QLatin1String(f.name)) {
            *f.field = v;
            return true;
        }
    }
    if (key == QLatin1String("aemode") && v <= 0xFF) {
        aeMode = uint8_t(v);
        return true;
    }
    if (key == QLatin1String("wbmode") && v <= 0xFF) {
        wbMode = uint8_t(v);
        return true;
    }
    return false;
}

// The payload must start with a byte whose high nibble is 8 and end with 0xFF, or only the
// syntax-error reply comes back. Any command (second byte 0x01) gets the acknowledgement and then
// the completion, in that order. Inquiries are recognised only as five bytes: 8x 09 04 item FF.
QList<QByteArray> answerVisca(CamState &s, const QByteArray &p, uint8_t a)
{
    const QByteArray syntaxError = bytes({a, 0x60, 0x02, 0xFF});
    if (p.size() < 3 || (uint8_t(p.at(0)) & 0xF0) != 0x80 || uint8_t(p.at(p.size() - 1)) != 0xFF)
        return {syntaxError};
    const uint8_t kind = uint8_t(p.at(1));
    if (kind == 0x01) {
        applyCommand(s, p);
        return {bytes({a, 0x41, 0xFF}), bytes({a, 0x51, 0xFF})};
    }
    if (kind == 0x09 && p.size() == 5 && uint8_t(p.at(2)) == 0x04) {
        switch (uint8_t(p.at(3))) {
        // Power and backlight answer 0x02 for on and 0x03 for off, which matches the 0x02 that
        // applyCommand takes as on; the mode inquiries echo the stored byte.
        case 0x00: return {bytes({a, 0x50, s.power ? 0x02 : 0x03, 0xFF})};
        case 0x38: return {bytes({a, 0x50, s.focusMode, 0xFF})};
        case 0x39: return {bytes({a, 0x50, s.aeMode, 0xFF})};
        case 0x35: return {bytes({a, 0x50, s.wbMode, 0xFF})};
        case 0x33: return {bytes({a, 0x50, s.blc ? 0x02 : 0x03, 0xFF})};
        case 0x43: return {valueReply(a, s.rGain)};
        case 0x44: return {valueReply(a, s.bGain)};
        case 0x4A: return {valueReply(a, s.shutter)};
        case 0x4B: return {valueReply(a, s.iris)};
        case 0x4C: return {valueReply(a, s.gain)};
        case 0x47: return {posReply(a, s.zoomPos)};
        case 0x48: return {posReply(a, s.focusPos)};
        default: break;
        }
    }
    // Unknown inquiry items, inquiries of the wrong shape and any other second byte all end here.
    return {syntaxError};
}
