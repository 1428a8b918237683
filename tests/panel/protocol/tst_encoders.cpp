// Every command value through each of the five encoders, compared with frames
// built here from the command tables written out independently of the code.

#include "boardfixture.h"
#include "globals.h"
#include "ptzprotocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <cmath>
#include <map>
#include <optional>

namespace {

// The five encoders under test. The enumerator order is the index into encName's array and is
// stored as an int in the data rows, then cast back in everyCommand, so a new value must be added
// in step with encName and protocolOf.
enum class Enc { S, I, Q, D, P };
const char *encName(Enc e)
{
    // One name per enumerator, in declaration order; it is used only to label data rows such as
    // "ip/addr3/QX71*".
    static const char *n[] = {"serial", "ip", "ipseq", "pelco-d", "pelco-p"};
    return n[int(e)];
}
// Maps each encoder to the protocol constant that CameraFixture stores on the camera and in
// gCurrentProtocol; that constant selects the encoder inside PTZProtocol.
int protocolOf(Enc e)
{
    switch (e) {
    case Enc::S: return PROTOCOL_VISCA;
    case Enc::I: return PROTOCOL_VISCA_IP;
    case Enc::Q: return PROTOCOL_VISCA_IP_SEQ;
    case Enc::D: return PROTOCOL_PELCO_D;
    case Enc::P: return PROTOCOL_PELCO_P;
    }
    // Reached only if e holds a value outside the five enumerators.
    return -1;
}

// Payloads of the command rows 2..147; "8x" is the address byte.
const std::map<int, const char *> kRows = {
    {2, "8x 01 06 01 VV WW 03 01 FF"}, {3, "8x 01 06 01 VV WW 03 02 FF"},
    {4, "8x 01 06 01 VV WW 01 03 FF"}, {5, "8x 01 06 01 VV WW 02 03 FF"},
    {6, "8x 01 06 01 VV WW 03 03 FF"}, {7, "8x 01 06 01 VV WW 01 01 FF"},
    {8, "8x 01 06 01 VV WW 02 01 FF"}, {9, "8x 01 06 01 VV WW 01 02 FF"},
    {10, "8x 01 06 01 VV WW 02 02 FF"}, {11, "8x 01 04 07 3p FF"}, {12, "8x 01 04 07 2p FF"},
    {13, "8x 01 04 07 00 FF"}, {14, "8x 01 04 08 02 FF"}, {15, "8x 01 04 08 03 FF"},
    {16, "8x 01 04 08 00 FF"}, {17, "8x 01 04 3F 01 pp FF"}, {18, "8x 01 04 3F 02 pp FF"},
    {19, "8x 01 04 3F 00 pp FF"}, {20, "8x 01 06 06 02 FF"}, {21, "8x 01 06 06 03 FF"},
    {22, "8x 01 06 06 10 FF"}, {23, "8x 01 7E 01 02 00 01 FF"}, {24, "8x 01 04 38 02 FF"},
    {25, "8x 01 04 38 03 FF"}, {26, "8x 01 04 38 04 FF"}, {27, "8x 01 04 39 00 FF"},
    {28, "8x 01 04 39 03 FF"}, {29, "8x 01 04 35 00 FF"}, {30, "8x 01 04 35 01 FF"},
    {31, "8x 01 04 35 02 FF"}, {32, "8x 01 04 35 04 FF"}, {33, "8x 01 04 35 05 FF"},
    {34, "8x 01 04 35 03 FF"}, {35, "8x 01 04 10 05 FF"}, {36, "8x 01 04 0B 02 FF"},
    {37, "8x 01 04 0B 03 FF"}, {39, "8x 01 04 03 02 FF 0p 0q 00"}, {40, "8x 01 04 03 03 FF 0p 0q 00"},
    {42, "8x 01 04 04 02 FF 0p 0q 00"}, {43, "8x 01 04 04 03 FF 0p 0q 00"}, {45, "8x 01 04 33 02 FF"},
    {46, "8x 01 04 33 03 FF"}, {47, "8x 01 06 04 FF"}, {48, "8x 01 04 3F 00 7F FF"},
    {49, "8x 01 04 3F 03 00 FF"}, {50, "8x 01 04 3F 01 7F FF"}, {51, "8x 01 04 00 02 FF"},
    {52, "8x 01 04 00 03 FF"}, {53, "8x 01 04 75 02 FF"}, {54, "8x 01 04 75 03 FF"},
    {55, "8x 01 04 62 02 FF"}, {56, "8x 01 04 62 03 FF"}, {57, "8x 01 04 66 02 FF"},
    {58, "8x 01 04 66 03 FF"}, {59, "8x 01 04 61 02 FF"}, {60, "8x 01 04 61 03 FF"},
    {61, "8x 01 7E 01 0B pp 01 FF"}, {62, "8x 01 04 0A 02 FF"}, {63, "8x 01 04 0A 03 FF"},
    {64, "8x 01 04 4A 00 00 0p 0q FF"}, {65, "8x 01 04 4B 00 00 0p 0q FF"},
    {66, "8x 01 04 44 00 00 0p 0q FF"}, {67, "8x 01 04 43 00 00 0p 0q FF"},
    {68, "8x 01 04 49 00 00 00 0p FF"}, {69, "8x 01 04 A1 00 00 00 0p FF"}, {70, "8x 01 04 A9 pp FF"},
    {71, "8x 01 04 4F 00 00 00 0p FF"}, {72, "8x 01 04 02 02 FF"}, {73, "8x 01 04 02 03 FF"},
    {74, "8x 01 04 42 00 00 0p 0q FF"}, {75, "8x 01 7E 02 10 02 FF"}, {76, "8x 01 7E 02 10 03 FF"},
    {77, "8x 01 7E 02 00 pp FF"}, {78, "8x 01 7E 02 3F 00 pp FF"}, {79, "8x 01 7E 02 12 pp FF"},
    {80, "8x 01 04 1F 49 00 cc 0p 0q FF"}, {81, "8x 01 04 1F 4F 00 cc 0p 0q FF"},
    {82, "8x 01 04 A1 00 00 00 0p FF"}, {83, "8x 01 04 A2 00 00 00 0p FF"}, {84, "8x 01 04 A4 00 FF"},
    {85, "8x 01 04 A4 01 FF"}, {86, "8x 01 04 A4 02 FF"}, {87, "8x 01 04 A4 03 FF"},
    {88, "8x 01 04 01 02 FF"}, {89, "8x 01 04 01 03 FF"}, {90, "8x 01 04 51 02 FF"},
    {91, "8x 01 04 51 03 FF"}, {92, "8x 01 04 5B pp FF"}, {93, "8x 01 04 AA pp FF"},
    {94, "8x 01 04 58 pp FF"}, {95, "8x 01 04 53 pp FF"}, {96, "8x 01 04 53 pp FF"},
    {97, "8x 01 04 A5 pp FF"}, {98, "8x 01 04 53 pp FF"}, {99, "8x 01 04 54 pp FF"},
    {100, "8x 01 04 53 pp qq FF"}, {101, "8x 01 7E 04 46 0p 0q FF"}, {102, "8x 01 7E 04 16 02 FF"},
    {103, "8x 01 7E 04 16 03 FF"}, {104, "8x 01 04 08 02 FF"}, {105, "8x 01 04 08 03 FF"},
    {106, "8x 01 04 48 0p 0q 0r 0s FF"}, {107, "8x 01 04 0C 02 FF"}, {108, "8x 01 04 0C 03 FF"},
    {109, "8x 01 04 4C 00 00 0p 0q FF"}, {110, "8x 01 04 51 00 00 00 0p FF"}, {111, "8x 01 04 2C pp FF"},
    {112, "8x 01 7E 01 48 03 FF"}, {113, "8x 01 7E 01 48 02 FF"}, {114, "8x 01 7E 01 06 02 FF"},
    {115, "8x 01 7E 01 06 03 FF"}, {116, "8x 01 7E 01 46 0p 0q FF"}, {117, "8x 01 7E 01 05 02 FF"},
    {118, "8x 01 7E 01 05 03 FF"}, {119, "8x 01 7E 01 45 0p 0q FF"}, {120, "8x 01 7E 04 15 02 FF"},
    {121, "8x 01 7E 04 15 03 FF"}, {122, "8x 01 7E 04 45 0p 0q FF"}, {123, "8x 01 04 3E 02 FF"},
    {124, "8x 01 04 3E 03 FF"}, {125, "8x 01 04 0E 02 FF"}, {126, "8x 01 04 0E 03 FF"},
    {127, "8x 01 04 4E 00 00 0p 0q FF"}, {128, "8x 01 04 23 00 FF"}, {129, "8x 01 04 23 01 FF"},
    {130, "8x 01 04 23 02 FF"}, {131, "8x 01 04 47 0p 0q 0r 0s FF"}, {132, "8x 01 04 06 02 FF"},
    {133, "8x 01 04 06 03 FF"}, {134, "8x 01 04 06 21 FF"}, {135, "8x 01 04 06 31 FF"},
    {136, "8x 01 04 46 00 00 00 00 FF"}, {137, "8x 01 04 06 10 FF"}, {138, "8x 01 04 06 00 FF"},
    {143, "8x 01 06 35 0p 0q FF"}, {144, "8x 01 04 24 72 0p 0q FF"}, {145, "8x 01 04 24 00 00 bb FF"},
    {146, "8x 01 04 3F 04 01 FF"}, {147, "8x 01 04 06 02 FF"},
};

// Fixed templates for commands 156..170, indexed by cmd - 156 in expected(). Apart from the 8x
// address byte they have no placeholders, so valuesFor is never consulted for them. Entries 0 and
// 11 are the same bytes.
const char *kMenu[15] = {
    "8x 01 7E 01 02 00 01 FF", "8x 01 06 06 11 FF", "8x 01 06 06 12 FF", "8x 01 06 06 14 FF",
    "8x 01 06 06 18 FF", "8x 01 06 01 01 01 03 01 FF", "8x 01 06 01 01 01 03 02 FF",
    "8x 01 06 01 01 01 01 03 FF", "8x 01 06 01 01 01 02 03 FF", "8x 01 04 0B 02 FF", "8x 01 06 06 05 FF",
    "8x 01 7E 01 02 00 01 FF", "8x 01 04 0B 03 FF", "8x 01 06 06 04 FF", "8x 01 06 06 10 FF"};
// Templates for commands 171 and 172, indexed by cmd - 171; expected() returns nothing above 172.
const char *kTrace[2] = {"8x 01 04 3F 02 50 FF", "8x 01 04 3F 02 51 FF"};

// Pelco rows 2..20: the four bytes between address and checksum / AF.
const char *kPelcoD[19] = {"00 08 VV WW", "00 10 VV WW", "00 04 VV WW", "00 02 VV WW", "00 00 VV WW",
                           "00 0C VV WW", "00 0A VV WW", "00 14 VV WW", "00 12 VV WW", "00 40 00 00",
                           "00 20 00 00", "00 00 00 00", "00 80 00 00", "01 00 00 00", "00 00 00 00",
                           "00 03 00 pp", "00 07 00 pp", "00 05 00 pp", "00 07 00 5F"};
// Same as kPelcoD except for the entries of rows 14 and 15. Both tables are indexed by cmd - 2,
// and resolve() fills their VV, WW and pp placeholders.
const char *kPelcoP[19] = {"00 08 VV WW", "00 10 VV WW", "00 04 VV WW", "00 02 VV WW", "00 00 VV WW",
                           "00 0C VV WW", "00 0A VV WW", "00 14 VV WW", "00 12 VV WW", "00 40 00 00",
                           "00 20 00 00", "00 00 00 00", "01 00 00 00", "02 00 00 00", "00 00 00 00",
                           "00 03 00 pp", "00 07 00 pp", "00 05 00 pp", "00 07 00 5F"};

// Indexed by irisIndex for the serial encoder's row 65. With the state's irisIndex of 4 the value
// is 0x1C, which is written as the nibbles 01 0C.
const int kIrisCmd[14] = {0x00, 0x05, 0x08, 0x12, 0x1C, 0x28, 0x37, 0x46, 0x55, 0x64, 0x74, 0x8C, 0xA5, 0xFA};

// The camera setup for one data row: the address and model string that feed both the fixture and
// the reference frames.
struct Setup {
    int addr = 1;
    QString model;
    // Camera state chosen so that every filled value is distinct from its stored 00.
    Cam_StateInfo state()
    {
        Cam_StateInfo s;
        // Feeds the speed bytes. VISCA pan is int(1 + 1.0 * 23 * 0.5) = 12 and tilt is 6; Pelco
        // pan is int(63 * 0.5) = 31 and tilt is int(0.5 * 63 * 0.5) = 15.
        s.ptzSpeed = 0.5f;
        s.zoomSpeed = 1.0f;
        s.shutterIndex = 9;
        s.shutterLevel = 17.7f;
        s.irisIndex = 4;
        s.irisLevel = 33.9f;
        s.bGain = 0x8C;
        s.rGain = 0x7B;
        s.saturation = 9;
        s.valueA9 = 0x21;
        s.hue = 11;
        s.aperture = 13;
        s.userMatrixPage = 3;
        s.matrixMode = 2;
        s.matrixColour = 2;
        // Row 80 expects (-3 + 10) * 10 + 30 = 100 from this value. valuesFor writes the -3
        // literally, so the two must change together.
        s.matrixGainR = -3;
        s.matrixHueR = 12.5f;
        s.valueA1 = 5;
        s.valueA2 = 6;
        s.gamma = 14;
        s.gammaLevel = 3.8f;
        s.valueAA = 2;
        s.value58 = 4;
        s.nrLevel = 3;
        s.nr2dLevel = 2;
        s.nr3dLevel = 5;
        s.nrMode = 4;
        s.value7E0446 = 107;
        // 8000 is 0x1F40, which row 106 spreads over four nibbles as 01 0F 04 00.
        s.focusPosition = 8000;
        s.gainLevel = 7.9f;
        s.value51 = 0x1A;
        s.value2C = 9.6f;
        s.value2CSeq = 4;
        // Row 116 adds 31 to this value: -5 + 31 = 26, which is sent as 01 0A.
        s.value7E0146 = -5;
        s.value7E0145 = 10;
        s.value7E0445 = 20;
        s.expComp = -2.25f;
        // Row 131 sends 0x4A3C as the four nibbles 04 0A 03 0C.
        s.zoomPosition = 0x4A3C;
        return s;
    }
};

// Rows 17..19 send this as the byte 0x25, and row 61 sends one less, 0x24.
constexpr int kPreset = 37;
// Written to the baudratenumber global and expected back as the value byte of row 145.
constexpr int kBaudNumber = 3;
// Custom commands 150..155, which the fixture copies into gCustomCommandList. expected() cuts each
// entry to 20 bytes, so the fourth one is truncated. The two empty entries give nothing on serial
// and Pelco, while the sequenced encoder still sends a bare header with length 0.
const char *kCustom[6] = {"88 01 04 07 02 FF", "01 00 00 02 00 00 00 01 AA FF", "01 00 00 00 00 00 00 01",
                          "81 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 FF", "", ""};

// Spaces are removed before QByteArray::fromHex, so every token must be two hex digits; an empty
// string gives an empty array.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Holds up to two values for one template: v fills pp, bb and the 0p groups, and w fills qq and
// cc. An empty optional leaves its bytes at 00.
struct Vals {
    std::optional<int> v, w;
};

// The value a filled row carries, per encoder; no value = the byte stays as stored (00).
Vals valuesFor(Enc e, int cmd, const Cam_StateInfo &s, const QString &model)
{
    // Each flag picks out one encoder. The Pelco encoders never reach this function, because
    // expected() returns before calling it.
    const bool S = e == Enc::S, I = e == Enc::I, Q = e == Enc::Q;
    auto some = [](int v) { return Vals{v, std::nullopt}; };
    switch (cmd) {
    case 17: case 18: case 19: return some(kPreset);
    case 39: case 40: return S ? Vals{} : some(s.rGain);
    case 42: case 43: return S ? Vals{} : some(s.bGain);
    case 61: return some(kPreset - 1);
    // The sequenced encoder is expected to send 17 (nibbles 01 01) whatever shutterIndex is; the
    // others send shutterIndex 9 as 00 09.
    case 64: return some(Q ? 17 : s.shutterIndex);
    // Serial looks up 4 in kIrisCmd and gets 0x1C. Plain IP sends irisIndex 4 as 00 04. The
    // sequenced encoder sends 33 (0x21), which becomes the nibbles 02 01.
    case 65: return some(S ? kIrisCmd[s.irisIndex] : I ? s.irisIndex : 33);
    case 66: return some(s.bGain);
    case 67: return some(s.rGain);
    case 68: return some(s.saturation);
    case 69: return I ? some(s.saturation) : Vals{};
    case 70: return some(s.valueA9);
    case 71: return some(s.hue);
    case 74: return Q ? Vals{} : some(s.aperture);
    case 77: case 78: return S ? some(s.userMatrixPage) : Vals{};
    case 79: return S ? some(s.matrixMode) : Vals{};
    // The first value, (-3 + 10) * 10 + 30 = 100 = 0x64, fills the 0p 0q pair as 06 04; the second
    // value, 2, fills cc.
    case 80: return S ? Vals{(-3 + 10) * 10 + 30, 2} : Vals{};
    // 141 = 0x8D goes out as 08 0D, with 2 in cc.
    case 81: return S ? Vals{141, 2} : Vals{};
    case 82: return some(s.valueA1);
    case 83: return some(s.valueA2);
    case 92: return some(Q ? 3 : s.gamma);
    case 93: return some(s.valueAA);
    case 94: return some(s.value58 + 1);
    case 95: return Q ? Vals{} : some(s.nrLevel);
    case 96: return some(s.nr2dLevel);
    case 97: return I ? some(0) : Vals{};   // nrMode 4 is not below 2
    case 98: return I ? some(3) : Vals{};   // nrMode - 1
    case 99: return some(s.nr3dLevel);
    case 100: return Q ? Vals{} : Vals{s.nr2dLevel, s.nr3dLevel};
    case 101: return Q ? Vals{} : some(s.value7E0446);
    case 106: return Q ? Vals{} : some(s.focusPosition);
    case 109: return Q ? Vals{} : some(7);
    // The serial encoder keeps only the low nibble, 0x1A & 0x0F = 0x0A; the IP encoders send 0x1A
    // whole.
    case 110: return some(S ? (s.value51 & 0x0F) : s.value51);
    case 111: return some(Q ? s.value2CSeq : 9);
    case 116: return Q ? Vals{} : some(s.value7E0146 + 31);
    case 119: return Q ? Vals{} : some(s.value7E0145 + 31);
    // With value7E0445 at 20, (20 + 48) >> 4 = 4 and 20 & 15 = 4, so the byte is 0x44 and the pair
    // writes 04 04.
    case 122: return Q ? Vals{} : some((((s.value7E0445 + 48) >> 4) & 15) << 4 | (s.value7E0445 & 15));
    case 127:
        if (S)
            return some(model == QLatin1String("QX71*") ? -2 + 7 : -2);  // -1.5 rounds away to -2; else truncates
        return I ? some(2) : Vals{};                                       // trunc(-2.25 + 5)
    case 131: return Q ? Vals{} : some(s.zoomPosition);
    case 143: return I ? some(model == QLatin1String("QX82*/92*") ? 14 : 8) : Vals{};  // 1080p 59.94
    case 144: return S ? some(19) : Vals{};
    case 145: return S ? some(kBaudNumber) : Vals{};
    // This branch takes the rows without placeholders and the rows whose placeholders stay 00 for
    // every encoder.
    default: return {};
    }
}

// Payload bytes of a template with its placeholders resolved.
QByteArray resolve(const char *tmpl, uint8_t addrByte, int vv, int ww, int zoom, const Vals &vals,
                   bool qx82VideoFormat = false)
{
    // Tokens are separated by single spaces. Each token yields one byte, except the 0p groups,
    // which may also consume the tokens that follow.
    const QList<QByteArray> tok = QByteArray(tmpl).split(' ');
    QByteArray out;
    // A missing value becomes 0, so an empty Vals fills every placeholder with 00.
    const int v = vals.v.value_or(0);
    for (int i = 0; i < tok.size(); ++i) {
        const QByteArray &t = tok[i];
        // Placeholders are matched as exact tokens. 3p and 2p put the zoom speed into the low
        // nibble, so a zoom of 3 gives 0x33 or 0x23.
        if (t == "8x") out += char(addrByte);
        else if (t == "VV") out += char(vv);
        else if (t == "WW") out += char(ww);
        else if (t == "3p") out += char(0x30 | zoom);
        else if (t == "2p") out += char(0x20 | zoom);
        else if (t == "pp" || t == "bb") out += char(v & 0xFF);
        else if (t == "qq" || t == "cc") out += char(vals.w.value_or(0) & 0xFF);
        else if (t == "0p") {
            // A 0p with 0s three tokens later starts a four-nibble group, and a 0p followed
            // directly by 0q starts a pair. The quad test comes first, so 0p 0q 0r 0s is never
            // read as a pair.
            const bool quad = i + 3 < tok.size() && tok[i + 3] == "0s";
            const bool pair = i + 1 < tok.size() && tok[i + 1] == "0q";
            if (quad) {
                for (int k = 3; k >= 0; --k)
                    out += char((v >> (4 * k)) & 15);
                // Skips the 0q, 0r and 0s tokens, whose bytes the loop above has already written.
                i += 3;
            } else if (pair && qx82VideoFormat) {
                out += char(0);
                out += char(v);
                i += 1;
            } else if (pair) {
                out += char((v >> 4) & 15);
                out += char(v & 15);
                i += 1;
            } else {
                // A lone 0p, followed by FF or a literal, takes the whole low byte. Row 68
                // therefore sends saturation 9 as 09, and row 110 sends 0x1A as 1A.
                out += char(v & 0xFF);
            }
        } else out += char(t.toInt(nullptr, 16));
    }
    return out;
}

// Builds the eight-byte IP header. Byte 3 holds the payload length and byte 7 the sequence number,
// one byte each, and the rest is fixed. seq defaults to 1 because every everyCommand step uses a
// fresh protocol object.
QByteArray ipHeader(int payloadLen, int seq = 1)
{
    QByteArray h = hex("01 00 00 00 00 00 00 00");
    h[3] = char(payloadLen);
    h[7] = char(seq);
    return h;
}

// Length up to and including the first FF. Rows 39..43 carry three bytes after FF, so the header
// counts 6 of their 9 bytes. With no FF, indexOf gives -1 and the length is 0.
int ffLen(const QByteArray &payload) { return payload.indexOf(char(0xFF)) + 1; }

// Builds the frames of commands 139..142, indexed by cmd - 139; callers pass only that range.
QByteArray aux(int cmd)
{
    static const char *rows[4] = {"44 2A 01 00 FF 7F 7F 96", "44 2A 01 00 00 7F 7F 96", "44 2A 01 00 7F FF 7F 96",
                                  "44 2A 01 00 7F 00 7F 96"};
    QByteArray f = hex(rows[cmd - 139]);
    unsigned sum = 0;
    for (int i = 2; i < 8; ++i)
        sum += uint8_t(f[i]);
    // The check byte is the bitwise complement of the sum of bytes 2..7. For the first row, 01 +
    // 00 + FF + 7F + 7F + 96 = 0x294, whose low byte 0x94 complements to 0x6B.
    f += char(~sum & 0xFF);
    return f;
}

struct Sent {
    QString route;  // "232", "422", "udp"
    QString ip;
    quint16 port = 0;
    QByteArray bytes;
    qint64 atMs = 0;
    // Equality ignores atMs, so lists compare by route, destination and bytes, and timing is
    // checked separately where a test needs it.
    bool operator==(const Sent &o) const { return route == o.route && ip == o.ip && port == o.port && bytes == o.bytes; }
};

// Renders a list as "route@ip:port bytes" items joined by " | " for failure messages; the @ip:port
// part appears only when ip is non-empty.
QString describe(const QList<Sent> &l)
{
    QStringList parts;
    for (const Sent &s : l)
        parts << QStringLiteral("%1%2 %3").arg(s.route, s.ip.isEmpty() ? QString() : QStringLiteral("@%1:%2").arg(s.ip).arg(s.port), QString::fromLatin1(s.bytes.toHex(' ')));
    return parts.join(QStringLiteral(" | "));
}

// Reference model of what ptzCtlCmd should send for one command, built from the tables above
// rather than from the encoders. An empty list means nothing may be sent at all.
QList<Sent> expected(Enc e, int cmd, const Setup &su, int uartType)
{
    // state() is not const, so it is called on a copy of the const Setup.
    Setup copy = su;
    const Cam_StateInfo s = copy.state();
    // Matches everyCommand: addr 1 rows use uartType 0 and the "232" route, and addr 3 rows use
    // uartType 1 and "422".
    const QString serialRoute = uartType == 0 ? QStringLiteral("232") : QStringLiteral("422");
    const Sent none;
    // Uses the fixture's camera IP and port, so UDP frames are compared together with their
    // destination.
    auto udp = [](const QByteArray &b) { return Sent{QStringLiteral("udp"), QStringLiteral("127.0.0.1"), 52381, b}; };
    auto serial = [&](const QByteArray &b) { return Sent{serialRoute, QString(), 0, b}; };
    // everyCommand also sends -1 and 173..175, and every such number is expected to produce
    // nothing.
    if (cmd < 0 || cmd > 172)
        return {};
    // Pelco encoders produce output only for rows 2..20 and the custom commands, always on the
    // serial route.
    if (e == Enc::D || e == Enc::P) {
        const int vv = int(1.0f * 63.0f * s.ptzSpeed), ww = int(0.5f * 63.0f * s.ptzSpeed);
        if (cmd >= 150 && cmd <= 155) {
            // Custom bytes go out raw, cut to 20 bytes, with no address or checksum added; an
            // empty entry sends nothing.
            const QByteArray b = hex(kCustom[cmd - 150]).left(20);
            return b.isEmpty() ? QList<Sent>{} : QList<Sent>{serial(b)};
        }
        if (cmd < 2 || cmd > 20)
            return {};
        const Vals pv{kPreset, std::nullopt};
        // Address byte 0 is passed because the Pelco templates contain no 8x token; the address is
        // added below.
        QByteArray mid = resolve(e == Enc::D ? kPelcoD[cmd - 2] : kPelcoP[cmd - 2], 0, vv, ww, 0, pv);
        QByteArray f;
        if (e == Enc::D) {
            // Pelco-D layout: FF, the address, four bytes, then the low byte of the sum of bytes
            // 1..5. For zoom tele at address 1 the sum is 01 + 00 + 20 + 00 + 00 = 0x21.
            f = QByteArray(1, char(0xFF)) + char(su.addr) + mid;
            unsigned sum = 0;
            for (int i = 1; i <= 5; ++i)
                sum += uint8_t(f[i]);
            f += char(sum & 0xFF);
        } else {
            // Pelco-P layout: A0, the address minus one, four bytes, AF, then the XOR of all seven
            // bytes before it. For zoom tele at address 1 this gives A0 ^ 20 ^ AF = 0x2F.
            f = QByteArray(1, char(0xA0)) + char(su.addr - 1) + mid + char(0xAF);
            uint8_t x = 0;
            for (char c : f)
                x ^= uint8_t(c);
            f += char(x);
        }
        return {serial(f)};
    }
    // VISCA family
    const int vv = int(1.0f + 1.0f * 23.0f * s.ptzSpeed), ww = int(1.0f + 0.5f * 23.0f * s.ptzSpeed);
    // int(1.0 * 7 * 0.5) = 3, the nibble used by the 3p and 2p tokens.
    const int zoom = int(s.zoomSpeed * 7.0f * 0.5f);
    const bool qx82 = su.model == QLatin1String("QX82*/92*");
    // These frames go to the 422 route for every VISCA-family encoder and for both uartType
    // values.
    if (cmd >= 139 && cmd <= 142)
        return {Sent{QStringLiteral("422"), QString(), 0, aux(cmd)}};
    // Only the IP encoders send command 1, as a fixed message to port 9 instead of the camera
    // port.
    if (cmd == 1) {
        if (e == Enc::S)
            return {};
        return {Sent{QStringLiteral("udp"), QStringLiteral("127.0.0.1"), 9, hex("02 45 4E 51 3A 6E 65 74 77 6F 72 6B FF 03")}};
    }
    // Command 0 sends the sequence-reset message on IP and nothing on serial.
    if (cmd == 0)
        return e == Enc::S ? QList<Sent>{} : QList<Sent>{udp(hex("02 00 00 01 00 00 00 00 01"))};
    // Serial puts the camera address into the first byte, so address 3 gives 0x83; both IP
    // encoders use 0x81.
    const uint8_t addrByte = e == Enc::S ? uint8_t(0x80 + su.addr) : 0x81;
    if (cmd >= 150 && cmd <= 155) {
        const QByteArray b = hex(kCustom[cmd - 150]).left(20);
        if (e == Enc::S) {
            if (b.isEmpty())
                return {};
            // Serial replaces only the first byte, so the first custom entry's 88 becomes 0x81 or
            // 0x83.
            QByteArray c = b;
            c[0] = char(addrByte);
            return {serial(c)};
        }
        if (e == Enc::I)
            return b.size() < 8 ? QList<Sent>{} : QList<Sent>{udp(b.mid(8))};
        // The header length here is the size of the whole truncated entry, not the length up to
        // FF.
        return {udp(ipHeader(b.size()) + b)};
    }
    const char *tmpl = nullptr;
    // Commands 156..170 take menu templates, 171 and 172 take trace templates, and the rest come
    // from kRows. Numbers absent from kRows, such as 38, 41, 44, 148 and 149, expect nothing.
    if (cmd >= 156 && cmd <= 170)
        tmpl = kMenu[cmd - 156];
    else if (cmd >= 171)
        tmpl = kTrace[cmd - 171];
    else if (kRows.count(cmd))
        tmpl = kRows.at(cmd);
    if (!tmpl)
        return {};
    int rowVV = vv, rowWW = ww;
    // On IP, row 6 is expected with both speed bytes at 00, while serial keeps 12 and 6.
    if (cmd == 6 && e != Enc::S)
        rowVV = rowWW = 0;
    // Menu, trace and custom rows have no value placeholders.
    const Vals vals = cmd < 150 ? valuesFor(e, cmd, s, su.model) : Vals{};
    const QByteArray payload = resolve(tmpl, addrByte, rowVV, rowWW, zoom, vals, e == Enc::I && cmd == 143 && qx82);
    if (e == Enc::S)
        return {serial(payload)};
    // The header length counts bytes up to FF, and the sequence number is 1 for a fresh object's
    // first frame.
    const QByteArray whole = ipHeader(ffLen(payload)) + payload;
    if (e == Enc::I)
        return {udp(qx82 ? payload : whole)};
    return {udp(whole)};
}

// Records every frame that PTZProtocol emits on its three send signals, stamped with the time
// since construction.
class Recorder
{
public:
    explicit Recorder(PTZProtocol &p)
    {
        m_clock.start();
        // Direct connections record each send inside the ptzCtlCmd call, so sent is complete once
        // the call returns. add copies n bytes from the emitted pointer.
        QObject::connect(&p, &PTZProtocol::signal_ptzRS232Send_1, &p, [this](uchar *b, int n) { add(QStringLiteral("232"), {}, 0, b, n); }, Qt::DirectConnection);
        QObject::connect(&p, &PTZProtocol::signal_ptzRS422Send_2, &p, [this](uchar *b, int n) { add(QStringLiteral("422"), {}, 0, b, n); }, Qt::DirectConnection);
        QObject::connect(&p, &PTZProtocol::signal_ptzUdpSend, &p, [this](QString ip, quint16 port, uchar *b, int n) { add(QStringLiteral("udp"), ip, port, b, n); }, Qt::DirectConnection);
    }
    // Public so that tests can clear it between steps and inspect its frames.
    QList<Sent> sent;

private:
    void add(const QString &route, const QString &ip, quint16 port, uchar *b, int n)
    {
        sent.append(Sent{route, ip, port, QByteArray(reinterpret_cast<const char *>(b), n), m_clock.elapsed()});
    }
    QElapsedTimer m_clock;
};

// One camera, made current, with the globals the encoders read.
struct CameraFixture {
    CamDevice cam{0};
    // Fills one camera and the globals the encoders read, then makes it the only camera and the
    // current one. The camera is a member, so the fixture must outlive every call that reads
    // gCurrentCam.
    CameraFixture(const Setup &su, int uartType, int protocol)
    {
        Setup copy = su;
        cam.info.camAddr = uint8_t(su.addr);
        cam.info.uartType = uartType;
        cam.info.protocol = protocol;
        cam.info.state = copy.state();
        cam.setCameraIPString(QStringLiteral("127.0.0.1"));
        cam.info.port = 52381;
        cam.presetNumber = kPreset;
        gCamDeviceList = {&cam};
        gCurrentCam = &cam;
        gCurrentProtocol = protocol;
        gCurrenConnectStatus = CONNECT_CONNECTED;
        cammodel = su.model;
        resolution = QStringLiteral("1080p");
        framerate = QStringLiteral("59.94 fps");
        baudratenumber = kBaudNumber;
        // The same kCustom bytes feed both the encoders and expected(), which keeps commands
        // 150..155 in step.
        for (int i = 0; i < 6; ++i)
            gCustomCommandList[size_t(i)] = hex(kCustom[i]);
    }
    ~CameraFixture()
    {
        // Clears the global pointers so that no later test reaches a destroyed camera.
        gCurrentCam = nullptr;
        gCamDeviceList.clear();
    }
};

// The multipliers 1.0 and 0.5 written into expected() and into everyCommand's speed checks assume
// these factors.
void factorsOf(PTZProtocol &p)
{
    p.setSpeedFactors(SpeedFactors{1.0f, 0.5f, 0.5f});
}

}  // namespace

class TestEncoders : public QObject
{
    Q_OBJECT
private slots:
    void everyCommand_data();
    void everyCommand();
    void sequenceRunsAndWraps();
    void zoomStopSentBeforeAdvance();
    void carryOverBetweenEncoders();
    void videoFormatCodes_data();
    void videoFormatCodes();
    void videoFormatKeepsLastCode();
    void webVideoFormat();
    void presetsOnlyWhileConnected();
    void pelcoExamples_data();
    void pelcoExamples();
    void nothingWithoutCamera();
};

// 5 encoders × 2 addresses × 3 models give 30 rows.
void TestEncoders::everyCommand_data()
{
    QTest::addColumn<int>("enc");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QString>("model");
    for (Enc e : {Enc::S, Enc::I, Enc::Q, Enc::D, Enc::P})
        for (int addr : {1, 3})
            for (const char *model : {"Universal", "QX82*/92*", "QX71*"})
                QTest::addRow("%s/addr%d/%s", encName(e), addr, model) << int(e) << addr << QString::fromLatin1(model);
}

void TestEncoders::everyCommand()
{
    QFETCH(int, enc);
    QFETCH(int, addr);
    QFETCH(QString, model);
    const Enc e = Enc(enc);
    const Setup su{addr, model};
    const int uartType = addr == 1 ? 0 : 1;
    // Runs one number beyond each end of the command range, -1 and 173..175, to check that unknown
    // numbers send nothing.
    for (int cmd = -1; cmd <= 175; ++cmd) {
        // A fresh object per command: no bytes carried over from the previous one.
        PTZProtocol p(nullptr, false);
        factorsOf(p);
        // Built after p, so it is destroyed before p at the end of each step, and gCurrentCam is
        // cleared before the object goes.
        CameraFixture fx(su, uartType, protocolOf(e));
        Recorder rec(p);
        p.ptzCtlCmd(cmd);
        const QList<Sent> want = expected(e, cmd, su, uartType);
        if (rec.sent != want)
            QFAIL(qPrintable(QStringLiteral("command %1: got [%2] want [%3]").arg(cmd).arg(describe(rec.sent), describe(want))));
        // The VISCA move rows leave the computed speed bytes stored on the object.
        if (e != Enc::D && e != Enc::P && cmd >= 2 && cmd <= 10) {
            QCOMPARE(p.panSpeedByte(), uint8_t(12));   // 1 + 1.0 * 23 * 0.5
            QCOMPARE(p.tiltSpeedByte(), uint8_t(6));   // 1 + 0.5 * 23 * 0.5
        }
    }
}

void TestEncoders::sequenceRunsAndWraps()
{
    // Runs 130 home commands over the sequenced encoder and checks the number in header byte 7 of
    // every frame.
    PTZProtocol p(nullptr, false);
    CameraFixture fx(Setup{1, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA_IP_SEQ);
    Recorder rec(p);
    for (int i = 0; i < 130; ++i)
        p.ptzCtlCmd(CTL_HOME);
    const QByteArray reset = hex("02 00 00 01 00 00 00 00 01");
    QList<int> seqs;
    int resetAt = -1;
    for (int i = 0; i < rec.sent.size(); ++i) {
        if (rec.sent[i].bytes == reset) {
            // Only one reset message may appear among the 131 sends.
            QCOMPARE(resetAt, -1);
            resetAt = i;
            continue;
        }
        QCOMPARE(rec.sent[i].bytes.mid(8), hex("81 01 06 04 FF"));
        // Bytes 4..6 stay zero, so the whole count lives in byte 7.
        QCOMPARE(rec.sent[i].bytes.mid(4, 3), hex("00 00 00"));
        seqs << uint8_t(rec.sent[i].bytes[7]);
    }
    QCOMPARE(seqs.size(), 130);
    // Frames carry 1..124, and the last six restart at 1..6, so the next number kept by the object
    // is 7.
    for (int i = 0; i < 124; ++i)
        QCOMPARE(seqs[i], i + 1);
    for (int i = 124; i < 130; ++i)
        QCOMPARE(seqs[i], i - 123);
    // The reset goes out before the frame carrying 124, which waits at least 50 ms after it.
    QCOMPARE(resetAt, 123);
    QCOMPARE(uint8_t(rec.sent[124].bytes[7]), uint8_t(124));
    QVERIFY2(rec.sent[124].atMs - rec.sent[123].atMs >= 50, "no pause after the reset message");
    QCOMPARE(p.seqNumber(), (std::array<uint8_t, 4>{{0, 0, 0, 7}}));
    // Sending the reset command restarts the count and sends the reset message.
    rec.sent.clear();
    // An explicit reset sends only the reset message and sets the next number back to 1.
    p.ptzCtlCmd(CTL_IP_SEQ_RESET);
    QCOMPARE(rec.sent.size(), 1);
    QCOMPARE(rec.sent[0].bytes, reset);
    QCOMPARE(p.seqNumber(), (std::array<uint8_t, 4>{{0, 0, 0, 1}}));
}

void TestEncoders::zoomStopSentBeforeAdvance()
{
    PTZProtocol p(nullptr, false);
    CameraFixture fx(Setup{2, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA_IP_SEQ);
    Recorder rec(p);
    // 123 focus stops move the next sequence number to 124.
    for (int i = 0; i < 123; ++i)
        p.ptzCtlCmd(CTL_FOCUS_STOP);
    rec.sent.clear();
    // The serial encoder writes address 2 into the shared zoom-stop row; the
    // sequenced encoder sends its own copy.
    gCurrentProtocol = PROTOCOL_VISCA;
    p.ptzCtlCmd(CTL_ZOOM_STOP);
    QCOMPARE(rec.sent.takeFirst().bytes, hex("82 01 04 07 00 FF"));
    gCurrentProtocol = PROTOCOL_VISCA_IP_SEQ;
    p.ptzCtlCmd(CTL_ZOOM_STOP);
    // Number 124: the frame first, then the wrap's reset message.
    QCOMPARE(rec.sent.size(), 2);
    // 0x7C is 124, and the header length is 6, the bytes up to FF.
    QCOMPARE(rec.sent[0].bytes, hex("01 00 00 06 00 00 00 7C 81 01 04 07 00 FF"));
    QCOMPARE(rec.sent[1].bytes, hex("02 00 00 01 00 00 00 00 01"));
}

void TestEncoders::carryOverBetweenEncoders()
{
    // One object is kept while gCurrentProtocol switches, to check which template bytes one
    // encoder leaves behind for the next.
    PTZProtocol p(nullptr, false);
    factorsOf(p);
    CameraFixture fx(Setup{3, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA);
    Recorder rec(p);
    auto sendAs = [&](int protocol, int cmd) {
        rec.sent.clear();
        gCurrentProtocol = protocol;
        p.ptzCtlCmd(cmd);
        // Returns the last frame of a single call, or an empty array if nothing was sent.
        return rec.sent.isEmpty() ? QByteArray() : rec.sent.last().bytes;
    };
    // Menu rows over sequenced IP keep the address byte the serial encoder wrote.
    QCOMPARE(sendAs(PROTOCOL_VISCA, CTL_MENU_ENTER), hex("83 01 7E 01 02 00 01 FF"));
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP_SEQ, CTL_MENU_ENTER), hex("01 00 00 08 00 00 00 01 83 01 7E 01 02 00 01 FF"));
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP, CTL_MENU_ENTER), hex("01 00 00 08 00 00 00 01 81 01 7E 01 02 00 01 FF"));
    // Once plain IP has written 81 into the template, the sequenced frame carries it too, with the
    // next number, 2.
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP_SEQ, CTL_MENU_ENTER), hex("01 00 00 08 00 00 00 02 81 01 7E 01 02 00 01 FF"));
    // The gain nibbles written after FF over IP go out again on the serial line.
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP, CTL_RGAIN_UP).mid(8), hex("81 01 04 03 02 FF 07 0B 00"));
    // Serial resends 07 0B, the nibbles of rGain 0x7B, even though its own values for this row are
    // empty.
    QCOMPARE(sendAs(PROTOCOL_VISCA, CTL_RGAIN_UP), hex("83 01 04 03 02 FF 07 0B 00"));
    // Aperture is not filled by the sequenced encoder: it sends what plain IP wrote.
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP, CTL_APERTURE_DIRECT).mid(8), hex("81 01 04 42 00 00 00 0D FF"));
    // Changing the state shows that the sequenced frame still carries 0D (13), as written by plain
    // IP.
    gCurrentCam->info.state.aperture = 1;
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP_SEQ, CTL_APERTURE_DIRECT).mid(8), hex("81 01 04 42 00 00 00 0D FF"));
    // The one-byte video-format code leaves payload byte 4 as the two-nibble form left it.
    cammodel = QStringLiteral("Universal");
    resolution = QStringLiteral("1080i");
    framerate = QStringLiteral("50 fps");  // code 22 = 0x16
    // Universal writes code 22 = 0x16 as the nibbles 01 06.
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP, CTL_VIDEO_FORMAT_IP).mid(8), hex("81 01 06 35 01 06 FF"));
    cammodel = QStringLiteral("QX82*/92*");
    resolution = QStringLiteral("4K");
    framerate = QStringLiteral("25 fps");  // code 22 in the other table
    QCOMPARE(sendAs(PROTOCOL_VISCA_IP, CTL_VIDEO_FORMAT_IP), hex("81 01 06 35 01 16 FF"));
}

void TestEncoders::videoFormatCodes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("res");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("code");  // -1: not in the table
    // Rates are listed in the same order as the eight codes of each Row.
    const char *rates[8] = {"60 fps", "59.94 fps", "50 fps", "30 fps", "29.97 fps", "25 fps", "24 fps", "23.976 fps"};
    struct Row { const char *res; int codes[8]; };
    const Row t1[] = {{"4K", {40, 38, 39, 34, 32, 33, 45, 44}}, {"UHD", {37, 35, 36, 31, 29, 30, 43, 42}},
                      {"1080p", {21, 19, 20, 7, 6, 8, 27, 26}}, {"720p", {10, 9, 12, 15, 14, 17, 57, 56}},
                      {"1080i", {2, 1, 4, -1, -1, -1, -1, -1}}, {"PAL", {5, 5, 5, 5, 5, 5, 5, 5}},
                      {"NTSC", {3, 3, 3, 3, 3, 3, 3, 3}}};
    const Row qx82[] = {{"4K", {23, 25, 24, 21, 26, 22, -1, -1}}, {"1080p", {0, 14, 1, 4, 16, 5, 17, 18}},
                        {"720p", {6, 19, 7, 8, 20, 9, -1, -1}}, {"1080i", {2, 15, 3, -1, -1, -1, -1, -1}},
                        {"UHD", {-1, -1, -1, -1, -1, -1, -1, -1}}};
    const Row other[] = {{"UHD", {1, 2, 3, 4, 5, 6, -1, -1}}, {"1080p", {7, 8, 9, 10, 11, 12, -1, -1}},
                         {"720p", {13, 14, 15, 16, 17, 18, -1, -1}}, {"1080i", {20, 21, 22, -1, -1, -1, -1, -1}},
                         {"4K", {-1, -1, -1, -1, -1, -1, -1, -1}}};
    auto add = [&](const char *name, const Row *rows, int n) {
        for (int r = 0; r < n; ++r)
            for (int k = 0; k < 8; ++k)
                QTest::addRow("%s %s %s", name, rows[r].res, rates[k])
                    << QString::fromLatin1(name) << QString::fromLatin1(rows[r].res) << QString::fromLatin1(rates[k])
                    << rows[r].codes[k];
    };
    // 7, 5 and 5 resolutions across eight rates give 136 rows, plus the two extra rows below.
    add("T1", t1, 7);
    add("T2-QX82", qx82, 5);
    add("T2-other", other, 5);
    // An empty rate still maps PAL to 5.
    QTest::addRow("T1 PAL without rate") << QStringLiteral("T1") << QStringLiteral("PAL") << QString() << 5;
    QTest::addRow("T1 unknown") << QStringLiteral("T1") << QStringLiteral("8K") << QStringLiteral("60 fps") << -1;
}

void TestEncoders::videoFormatCodes()
{
    QFETCH(QString, table);
    QFETCH(QString, res);
    QFETCH(QString, rate);
    QFETCH(int, code);
    std::optional<int> got;
    if (table == QLatin1String("T1"))
        got = videoFormatRegCode(res, rate);
    else
        got = videoFormatIpCode(table == QLatin1String("T2-QX82") ? QStringLiteral("QX82*/92*") : QStringLiteral("QX620-06X"), res, rate);
    // A missing code compares as -1.
    QCOMPARE(got.value_or(-1), code);
}

void TestEncoders::videoFormatKeepsLastCode()
{
    PTZProtocol p(nullptr, false);
    CameraFixture fx(Setup{1, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA);
    Recorder rec(p);
    resolution = QStringLiteral("4K");
    framerate = QStringLiteral("24 fps");
    p.ptzCtlCmd(CTL_VIDEO_FORMAT_REG);
    // Code 45 = 0x2D is sent as the nibbles 02 0D.
    QCOMPARE(rec.sent.last().bytes, hex("81 01 04 24 72 02 0D FF"));  // 45
    resolution = QStringLiteral("1080i");
    framerate = QStringLiteral("30 fps");  // not in the table: code unchanged
    p.ptzCtlCmd(CTL_VIDEO_FORMAT_REG);
    QCOMPARE(rec.sent.last().bytes, hex("81 01 04 24 72 02 0D FF"));
    // The stored code stays 45 after the lookup that found nothing.
    QCOMPARE(p.regFormatCode(), 45);
}

void TestEncoders::webVideoFormat()
{
    PTZProtocol p(nullptr, false);
    CameraFixture fx(Setup{1, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA);
    Recorder rec(p);
    webcammodel = QStringLiteral("Universal");
    webresolution = QStringLiteral("720p");
    webframerate = QStringLiteral("25 fps");  // 18
    // Power-on produces nothing through this path.
    p.visca_webip_ctl(CTL_POWER_ON, QStringLiteral("127.0.0.9"));
    QVERIFY(rec.sent.isEmpty());
    p.visca_webip_ctl(CTL_VIDEO_FORMAT_IP, QStringLiteral("127.0.0.9"));
    QCOMPARE(rec.sent.size(), 1);
    QCOMPARE(rec.sent[0].ip, QStringLiteral("127.0.0.9"));
    QCOMPARE(rec.sent[0].port, quint16(52381));
    // Universal at 720p and 25 fps gives code 18 = 0x12, sent as 01 02 behind a header with length
    // 7 and sequence 1, to the given address and the camera port.
    QCOMPARE(rec.sent[0].bytes, hex("01 00 00 07 00 00 00 01 81 01 06 35 01 02 FF"));
    webcammodel = QStringLiteral("QX82*/92*");
    webresolution = QStringLiteral("1080p");
    webframerate = QStringLiteral("23.976 fps");  // 18 as one byte; byte 4 keeps 01
    p.visca_webip_ctl(CTL_VIDEO_FORMAT_IP, QStringLiteral("127.0.0.9"));
    QCOMPARE(rec.sent[1].bytes, hex("81 01 06 35 01 12 FF"));
    QCOMPARE(int(p.ipFormatCode()), 18);
}

void TestEncoders::presetsOnlyWhileConnected()
{
    PTZProtocol p(nullptr, false);
    CameraFixture fx(Setup{1, QStringLiteral("Universal")}, 0, PROTOCOL_VISCA);
    Recorder rec(p);
    const Cam_StateInfo before = fx.cam.presetStates[5];
    // While idle, neither save nor call may send or touch the stored preset state.
    gCurrenConnectStatus = CONNECT_IDLE;
    p.ptzSavePreset(5);
    p.ptzCallPreset(5);
    QVERIFY(rec.sent.isEmpty());
    QCOMPARE(fx.cam.presetStates[5], before);
    gCurrenConnectStatus = CONNECT_CONNECTED;
    fx.cam.info.state.gamma = 3;
    p.ptzSavePreset(5);
    QCOMPARE(rec.sent.last().bytes, hex("81 01 04 3F 01 05 FF"));
    // Saving copies the current camera state into the preset slot.
    QCOMPARE(fx.cam.presetStates[5].gamma, 3);
    p.ptzCallPreset(100);
    // Preset 100 goes out as the byte 0x64.
    QCOMPARE(rec.sent.last().bytes, hex("81 01 04 3F 02 64 FF"));
    p.ptzClearPreset(7);
    QCOMPARE(rec.sent.last().bytes, hex("81 01 04 3F 00 07 FF"));
    QCOMPARE(fx.cam.presetStates[7], fx.cam.info.state);
    const int n = rec.sent.size();
    p.ptzSavePreset(101);
    // Preset 101 sends nothing.
    QCOMPARE(rec.sent.size(), n);
}

void TestEncoders::pelcoExamples_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("addr");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<float>("ptzSpeed");
    QTest::addColumn<QByteArray>("frame");
    // Checksums: preset call at address 2 gives 02 + 00 + 07 + 00 + 05 = 0x0E. Up at half speed
    // uses int(63 * 0.5) = 31 = 0x1F for both speeds, and 01 + 08 + 1F + 1F = 0x47. The menu frame
    // gives 01 + 07 + 5F = 0x67.
    QTest::addRow("D zoom tele") << int(PROTOCOL_PELCO_D) << 1 << int(CTL_ZOOM_TELE) << 1.0f << hex("FF 01 00 20 00 00 21");
    QTest::addRow("P zoom tele") << int(PROTOCOL_PELCO_P) << 1 << int(CTL_ZOOM_TELE) << 1.0f << hex("A0 00 00 20 00 00 AF 2F");
    QTest::addRow("D preset call 5") << int(PROTOCOL_PELCO_D) << 2 << int(CTL_PRESET_CALL) << 1.0f << hex("FF 02 00 07 00 05 0E");
    QTest::addRow("D up half speed") << int(PROTOCOL_PELCO_D) << 1 << int(CTL_MOVE_UP) << 0.5f << hex("FF 01 00 08 1F 1F 47");
    QTest::addRow("D menu") << int(PROTOCOL_PELCO_D) << 1 << int(CTL_MENU_ON) << 1.0f << hex("FF 01 00 07 00 5F 67");
    QTest::addRow("D BLC: nothing") << int(PROTOCOL_PELCO_D) << 1 << int(CTL_BLC_ON) << 1.0f << QByteArray();
}

void TestEncoders::pelcoExamples()
{
    QFETCH(int, protocol);
    QFETCH(int, addr);
    QFETCH(int, cmd);
    QFETCH(float, ptzSpeed);
    QFETCH(QByteArray, frame);
    PTZProtocol p(nullptr, false);
    // All factors are 1.0, so the Pelco speed bytes depend only on ptzSpeed.
    p.setSpeedFactors(SpeedFactors{1.0f, 1.0f, 1.0f});
    CameraFixture fx(Setup{addr, QStringLiteral("Universal")}, 0, protocol);
    fx.cam.info.state.ptzSpeed = ptzSpeed;
    fx.cam.presetNumber = 5;
    Recorder rec(p);
    p.ptzCtlCmd(cmd);
    QCOMPARE(rec.sent.isEmpty() ? QByteArray() : rec.sent.last().bytes, frame);
}

void TestEncoders::nothingWithoutCamera()
{
    PTZProtocol p(nullptr, false);
    Recorder rec(p);
    gCurrentCam = nullptr;
    // Protocol values 0..6, every command below kCtlCmdCount and one inquiry, with no current
    // camera, must send nothing.
    for (int protocol = 0; protocol <= 6; ++protocol) {
        gCurrentProtocol = protocol;
        for (int cmd = 0; cmd < kCtlCmdCount; ++cmd)
            p.ptzCtlCmd(cmd);
        p.visca_inquiry(INQ_AE_MODE);
    }
    QVERIFY(rec.sent.isEmpty());
}

int main(int argc, char **argv)
{
    makeTestBoard();
    QCoreApplication app(argc, argv);
    initGlobals();
    TestEncoders t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_encoders.moc"
