/*
 * Converts between camera state record fields and what the pages display, per camera kind (model,
 * link and frame rate). Value and Text functions map a record field through a model-specific table
 * or scale to a number and its text; the Field functions invert them so stored display values can
 * be written back into the record. Forward lookups clamp the index into the table, so an
 * out-of-range field shows the nearest end entry, while reverse lookups give -1 for a value not in
 * the table. Model choice runs as ordered if-chains, so the first matching branch decides.
 */
#include "displayformats.h"

#include "camdevice.h"
#include "globals.h"

#include <algorithm>
#include <cmath>

namespace displayformat {

namespace {

// count evenly spaced values from `from`; e.g. steps(0, 3, 4) gives {0, 3, 6, 9}.
std::vector<float> steps(float from, float step, int count)
{
    std::vector<float> v;
    v.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v.push_back(from + step * static_cast<float>(i));
    return v;
}

// Appends b to a; e.g. gainTableQX81 is 0 to 60 in steps of 3 (21 entries) then 66 and 70, 23 in
// all.
std::vector<float> concat(std::vector<float> a, std::initializer_list<float> b)
{
    a.insert(a.end(), b);
    return a;
}

// Clamps i to 0..size - 1; e.g. 30 in a 24-entry table gives 23 and -1 gives 0.
template <typename C>
int clampIndex(const C &table, int i)
{
    if (table.empty())
        return 0;
    return std::clamp(i, 0, static_cast<int>(table.size()) - 1);
}

template <typename C>
auto at(const C &table, int i)
{
    return table[static_cast<size_t>(clampIndex(table, i))];
}

QString atList(const QStringList &table, int i)
{
    return table.at(clampIndex(table, i));
}

// Stored floats went through text and float rounding; match within a small tolerance.
int positionOf(const std::vector<float> &table, float value)
{
    // The first close match wins, so 46 in agcTableQX60, which repeats it, maps back to position
    // 12.
    for (size_t i = 0; i < table.size(); ++i) {
        if (std::fabs(table[i] - value) < 1e-3f)
            return static_cast<int>(i);
    }
    return -1;
}

// Exact match; first position or -1.
int positionOf(const std::vector<int> &table, int value)
{
    const auto it = std::find(table.begin(), table.end(), value);
    return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// IP cameras other than QX82 share the IP scales.
bool ipNotQX82(const CameraKind &k)
{
    return k.ip() && !k.is(model::kQX82);
}

}  // namespace

// Built from the globals of the current camera.
CameraKind currentKind()
{
    return CameraKind{cammodel, viscatype, framerate};
}

// Position to shown saturation for serial models other than QX71 and Universal; saturationField
// maps back.
const std::vector<int> saturationTable{0, 2, 5, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Fifteen positions; position 7 shows 0.
const std::vector<int> hueTable{-10, -9, -8, -6, -5, -3, -2, 0, 1, 2, 4, 5, 7, 8, 10};

const QStringList shutterTable1{"1/1",   "1/2",   "1/4",   "1/8",    "1/15",   "1/30",
                                "1/60",  "1/90",  "1/100", "1/125",  "1/180",  "1/250",
                                "1/350", "1/500", "1/725", "1/1000", "1/1500", "1/2000",
                                "1/3000", "1/4000", "1/6000", "1/10000", "1/20000", "1/30000"};
const QStringList shutterTable2{"1/1",   "1/2",   "1/4",   "1/8",    "1/15",   "1/30",
                                "1/60",  "1/90",  "1/120", "1/150",  "1/180",  "1/250",
                                "1/350", "1/500", "1/725", "1/1000", "1/1500", "1/2000",
                                "1/3000", "1/4000", "1/6000", "1/10000", "1/20000", "1/30000"};
// Tables 3 and 4 run from fast to slow shutter; tables 1, 2 and 5 run from slow to fast.
const QStringList shutterTable3{"1/10000", "1/5000", "1/3000", "1/2500", "1/2000", "1/1500",
                                "1/1000",  "1/725",  "1/500",  "1/350",  "1/250",  "1/180",
                                "1/120",   "1/100",  "1/90",   "1/60",   "1/30",   "1/15",
                                "1/8",     "1/4",    "1/2",    "1/1"};
const QStringList shutterTable4{"1/10000", "1/5000", "1/3000", "1/2500", "1/1750", "1/1250",
                                "1/1000",  "1/600",  "1/425",  "1/300",  "1/215",  "1/150",
                                "1/120",   "1/100",  "1/75",   "1/50",   "1/25",   "1/12",
                                "1/6",     "1/3",    "1/2",    "1/1"};
const QStringList shutterTable5{"1/1",    "1/2",    "1/3",    "1/6",    "1/12",   "1/25",
                                "1/50",   "1/75",   "1/100",  "1/120",  "1/150",  "1/215",
                                "1/300",  "1/425",  "1/600",  "1/1000", "1/1250", "1/1750",
                                "1/2500", "1/3500", "1/6000", "1/10000", "1/20000", "1/30000"};

// 0 to 45 in steps of 3, 16 entries.
const std::vector<float> ipGainTable = steps(0, 3, 16);
const std::vector<float> gainTableQX80 = steps(0, 3, 23);
const std::vector<float> gainTableQX81 = concat(steps(0, 3, 21), {66, 70});
// 0 to 28 in steps of 2, then eight uneven values, 23 entries.
const std::vector<float> gainTableQX60 = concat(steps(0, 2, 15), {33, 37, 39, 41, 43, 44, 45, 46});
const std::vector<float> agcTableQX80{0, 3, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 62, 63, 65, 66};
const std::vector<float> agcTableQX81{0, 3, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 64, 66, 68, 70};
const std::vector<float> agcTableQX60{0, 2, 4, 8, 12, 16, 20, 24, 28, 37, 41, 44, 46, 46, 46, 46};
// 0 to 45 in steps of 3, then 51 to 63, 21 entries.
const std::vector<float> agcTableQX71 = concat(steps(0, 3, 16), {51, 54, 57, 60, 63});
// Position 0 is 0; positions 1 to 21 run from 1.0 down to 0.3.
const std::vector<float> gammaTable{0,    1.0f,  0.95f, 0.9f, 0.85f,  0.8f,  0.75f,  0.7f,
                                    0.65f, 0.6f, 0.575f, 0.55f, 0.525f, 0.5f, 0.475f, 0.45f,
                                    0.425f, 0.4f, 0.375f, 0.35f, 0.325f, 0.3f};
const std::vector<float> gammaTableQX71{0.3f, 0.35f, 0.4f, 0.45f, 0.5f, 0.55f,
                                        0.6f, 0.65f, 0.7f, 0.75f, 0.8f};
const std::vector<float> ipGammaTable = steps(0, 1, 16);

const QStringList labelLetters{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                               "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

// Up to six significant digits with trailing zeros dropped: 3.0 gives "3", 0.45 gives "0.45".
QString shortest(double v)
{
    return QString::number(v, 'g', 6);
}

QString fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

int saturationValue(const CameraKind &k, int field)
{
    if (k.ip() || k.is(model::kQX71) || k.is(model::kUniversal))
        return field;
    return at(saturationTable, field);
}

int hueValue(const CameraKind &k, int field)
{
    return k.ip() ? field : at(hueTable, field);
}

QString irisText(const CameraKind &k, int irisIndex)
{
    // IP cameras use their own diameter table; on serial links position 0 reads "Close".
    if (k.ip())
        return QStringLiteral("f/") + fixed(at(irisdiameterforip, irisIndex), 1);
    if (irisIndex == 0)
        return QStringLiteral("Close");
    return QStringLiteral("f/") + fixed(at(irisdiameter, irisIndex), 1);
}

QString shutterText(const CameraKind &k, int shutterIndex)
{
    const QStringList *table;
    // Serial QX71 at a non-PAL rate uses table 2, so position 8 shows "1/120" where table 1 shows
    // "1/100".
    if (k.ip() && k.is(model::kQX82))
        table = k.palRate() ? &shutterTable5 : &shutterTable1;
    else if (k.ip())
        table = k.palRate() ? &shutterTable4 : &shutterTable3;
    else if (k.palRate())
        table = &shutterTable5;
    else
        table = k.is(model::kQX71) ? &shutterTable2 : &shutterTable1;
    return atList(*table, shutterIndex);
}

// The QX80, QX81, QX60MK and Universal tables are 1-based: QX80 level 5 reads position 4, 12 dB;
// QX620_06X level 11 gives 3.0; an unlisted model keeps previous.
float gainValue(const CameraKind &k, float gainLevel, float previous)
{
    const int level = static_cast<int>(gainLevel);
    if (ipNotQX82(k) || k.is(model::kQX71))
        return at(ipGainTable, level);
    if (k.is(model::kQX82))
        return gainLevel * 2;
    if (k.is(model::kQX80))
        return at(gainTableQX80, level - 1);
    if (k.is(model::kQX81))
        return at(gainTableQX81, level - 1);
    if (k.is(model::kQX60MK) || k.is(model::kUniversal))
        return at(gainTableQX60, level - 1);
    if (k.is(model::kQX620_06X))
        return (gainLevel - 1) * 0.3f;
    return previous;
}

QString gainText(const CameraKind &k, float value)
{
    // QX620_06X steps in 0.3 dB, so it always shows one decimal.
    if (k.is(model::kQX620_06X))
        return fixed(value, 1) + QStringLiteral(" dB");
    return shortest(value) + QStringLiteral(" dB");
}

QString aeOffsetText(float expComp)
{
    return fixed(expComp, 1) + QStringLiteral(" dB");
}

// Positions are 0-based here: QX81 position 12 gives 64; IP models scale by 3 (QX82 by 2).
float agcValue(const CameraKind &k, float value2C)
{
    const int v = static_cast<int>(value2C);
    if (ipNotQX82(k))
        return value2C * 3;
    if (k.is(model::kQX82))
        return value2C * 2;
    if (k.is(model::kQX80))
        return at(agcTableQX80, v);
    if (k.is(model::kQX81))
        return at(agcTableQX81, v);
    if (k.is(model::kQX60MK))
        return at(agcTableQX60, v);
    if (k.is(model::kQX71))
        return at(agcTableQX71, v);
    if (k.is(model::kQX620_06X))
        return (value2C - 1) * 0.3f;
    return value2C;
}

QString agcText(const CameraKind &k, float value)
{
    // Universal on RS-485 shows a bare number without a unit.
    if (k.is(model::kUniversal) && k.rs485())
        return shortest(value);
    if (k.is(model::kQX620_06X))
        return fixed(value, 1) + QStringLiteral(" dB");
    return shortest(value) + QStringLiteral(" dB");
}

float gammaValue(const CameraKind &k, int gamma)
{
    if (k.ip())
        return at(ipGammaTable, gamma);
    if (k.is(model::kQX71))
        return at(gammaTableQX71, gamma);
    return at(gammaTable, gamma);
}

// IP values are whole steps; QX71 shows two decimals and others three, so 0.575 reads "0.575" and
// 1.0 reads "1.000".
QString gammaText(const CameraKind &k, float value)
{
    if (k.ip())
        return shortest(value);
    if (k.is(model::kQX71))
        return fixed(value, 2);
    return fixed(value, 3);
}

// Picks the record field holding noise reduction: Level for Universal on RS-485 and for QX71, Mode
// for QX82 over IP, Level2D otherwise.
NrField nrField(const CameraKind &k)
{
    if ((k.is(model::kUniversal) && k.rs485()) || k.is(model::kQX71))
        return NrField::Level;
    if (k.ip() && k.is(model::kQX82))
        return NrField::Mode;
    return NrField::Level2D;
}

int nrValue(const CameraKind &k, const Cam_StateInfo &s)
{
    switch (nrField(k)) {
    case NrField::Level:
        return s.nrLevel;
    case NrField::Mode:
        return s.nrMode;
    case NrField::Level2D:
        break;
    }
    return s.nr2dLevel;
}

QString nrText(const CameraKind &k, int value)
{
    switch (nrField(k)) {
    case NrField::Level:
        // Level 0 reads "Off".
        return value == 0 ? QStringLiteral("Off") : QString::number(value);
    case NrField::Mode:
        return atList(nr_23dforqx82, value);
    case NrField::Level2D:
        break;
    }
    // Level2D uses the 2D names over IP and the 2D/3D names on serial links.
    return atList(k.ip() ? nr_2d : nr_23d, value);
}

QString whiteClipText(int value)
{
    return QString::number(value) + QStringLiteral(" IRE");
}

QString rcpIdText(int rcpIdInt)
{
    // -1 to -26 read as letters, -1 as "A" and -26 as "Z"; other ids as numbers.
    if (rcpIdInt <= -1 && rcpIdInt >= -26)
        return labelLetters.at(-1 - rcpIdInt);
    return QString::number(rcpIdInt);
}

int saturationField(const CameraKind &k, int value)
{
    if (k.ip() || k.is(model::kQX71) || k.is(model::kUniversal))
        return value;
    return positionOf(saturationTable, value);
}

int hueField(const CameraKind &k, int value)
{
    return k.ip() ? value : positionOf(hueTable, value);
}

// Inverse of gainValue: QX82 12 dB gives round(6) = 6, QX620_06X 3.0 dB gives 10 + 1 = 11; for
// 1-based tables a missing value gives -1 + 1 = 0; an unlisted model keeps current.
float gainField(const CameraKind &k, float value, float current)
{
    if (ipNotQX82(k) || k.is(model::kQX71))
        return static_cast<float>(positionOf(ipGainTable, value));
    if (k.is(model::kQX82))
        return std::round(value * 0.5f);
    if (k.is(model::kQX80))
        return static_cast<float>(positionOf(gainTableQX80, value) + 1);
    if (k.is(model::kQX81))
        return static_cast<float>(positionOf(gainTableQX81, value) + 1);
    if (k.is(model::kQX60MK) || k.is(model::kUniversal))
        return static_cast<float>(positionOf(gainTableQX60, value) + 1);
    if (k.is(model::kQX620_06X))
        return std::round(value / 0.3f) + 1;
    return current;
}

float agcField(const CameraKind &k, float value)
{
    // IP division is not rounded, so a value that is not a multiple of 3 gives a fractional field.
    if (ipNotQX82(k))
        return value / 3;
    if (k.is(model::kQX82))
        return value * 0.5f;
    if (k.is(model::kQX80))
        return static_cast<float>(positionOf(agcTableQX80, value));
    if (k.is(model::kQX81))
        return static_cast<float>(positionOf(agcTableQX81, value));
    if (k.is(model::kQX60MK))
        return static_cast<float>(positionOf(agcTableQX60, value));
    if (k.is(model::kQX71))
        return static_cast<float>(positionOf(agcTableQX71, value));
    if (k.is(model::kQX620_06X))
        return std::round(value / 0.3f) + 1;
    return value;
}

// A value not in the chosen table gives -1.
int gammaField(const CameraKind &k, float value)
{
    if (k.ip())
        return positionOf(ipGammaTable, value);
    if (k.is(model::kQX71))
        return positionOf(gammaTableQX71, value);
    return positionOf(gammaTable, value);
}

void setNrField(const CameraKind &k, Cam_StateInfo &s, int value)
{
    // Clamped before narrowing: 300 becomes 255 and -4 becomes 0.
    const auto v = static_cast<uint8_t>(std::clamp(value, 0, 255));
    switch (nrField(k)) {
    case NrField::Level:
        s.nrLevel = v;
        return;
    case NrField::Mode:
        s.nrMode = v;
        return;
    case NrField::Level2D:
        s.nr2dLevel = v;
        return;
    }
}

}  // namespace displayformat
