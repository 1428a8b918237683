#pragma once
// Value tables and display formats of the read-out buttons, as plain data and
// pure functions. The same tables serve the reverse conversion when stored
// display values are put back into a camera record (camera choice, profiles),
// so there is exactly one copy of each.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

struct Cam_StateInfo;

namespace displayformat {

// Model labels as the camera set-up pages write them into `cammodel`.
namespace model {
inline const QString kNone = QStringLiteral("no model");
inline const QString kUniversal = QStringLiteral("Universal");
inline const QString kQX71 = QStringLiteral("QX71*");
inline const QString kQX80 = QStringLiteral("QX80*/9**");
inline const QString kQX81 = QStringLiteral("QX81*/91*");
inline const QString kQX620_06X = QStringLiteral("QX620-06X");
inline const QString kQX60MK = QStringLiteral("QX60-MK");
inline const QString kQX610e = QStringLiteral("QX610e");
inline const QString kQX82 = QStringLiteral("QX82*/92*");
inline const QString kQX610_18X = QStringLiteral("QX610-18X");
inline const QString kQX620_18X = QStringLiteral("QX620-18X");
}  // namespace model

// What a format depends on: the chosen model, the link and the frame rate.
struct CameraKind {
    QString model;      // `cammodel`
    QString link;       // `viscatype`: "ip", "485" or empty
    QString framerate;  // `framerate`, e.g. "25 fps"

    bool ip() const { return link == QLatin1String("ip"); }
    bool rs485() const { return link == QLatin1String("485"); }
    bool is(const QString &m) const { return model == m; }
    // 25 and 50 fps cameras use their own shutter steps.
    bool palRate() const
    {
        return framerate == QLatin1String("25 fps") || framerate == QLatin1String("50 fps");
    }
};

// Current selection from the shared strings (`cammodel`, `viscatype`, `framerate`).
CameraKind currentKind();

// Value tables, index 0 first.
extern const std::vector<int> saturationTable;
extern const std::vector<int> hueTable;
extern const QStringList shutterTable1;
extern const QStringList shutterTable2;
extern const QStringList shutterTable3;
extern const QStringList shutterTable4;
extern const QStringList shutterTable5;
extern const std::vector<float> ipGainTable;
extern const std::vector<float> gainTableQX80;
extern const std::vector<float> gainTableQX81;
extern const std::vector<float> gainTableQX60;
extern const std::vector<float> agcTableQX80;
extern const std::vector<float> agcTableQX81;
extern const std::vector<float> agcTableQX60;
extern const std::vector<float> agcTableQX71;
extern const std::vector<float> gammaTable;
extern const std::vector<float> gammaTableQX71;
extern const std::vector<float> ipGammaTable;

// Number forms.
QString shortest(double v);                  // up to 6 significant digits: 3, 1.5
QString fixed(double v, int decimals);       // 6 -> "6.0" with one decimal

// Forward: record field -> display value, display value -> text.
// Indices beyond a table show its nearest valid entry.
int saturationValue(const CameraKind &k, int field);
int hueValue(const CameraKind &k, int field);
QString irisText(const CameraKind &k, int irisIndex);
QString shutterText(const CameraKind &k, int shutterIndex);
// `previous` is kept for models that have no gain rule.
float gainValue(const CameraKind &k, float gainLevel, float previous);
QString gainText(const CameraKind &k, float value);
QString aeOffsetText(float expComp);
float agcValue(const CameraKind &k, float value2C);
QString agcText(const CameraKind &k, float value);
float gammaValue(const CameraKind &k, int gamma);
QString gammaText(const CameraKind &k, float value);
// Which record field carries noise reduction for this camera.
enum class NrField { Level, Level2D, Mode };
NrField nrField(const CameraKind &k);
int nrValue(const CameraKind &k, const Cam_StateInfo &s);
QString nrText(const CameraKind &k, int value);
QString whiteClipText(int value);
// `RCPidint` -1..-26 stand for the letters A..Z.
QString rcpIdText(int rcpIdInt);
extern const QStringList labelLetters;

// Reverse: stored display value -> record field. A value missing from its
// table gives position -1 (0 where one is added).
int saturationField(const CameraKind &k, int value);
int hueField(const CameraKind &k, int value);
// Returns `current` for models without a gain rule.
float gainField(const CameraKind &k, float value, float current);
float agcField(const CameraKind &k, float value);
int gammaField(const CameraKind &k, float value);
// Writes the stored noise-reduction value into the field nrField() names.
void setNrField(const CameraKind &k, Cam_StateInfo &s, int value);

}  // namespace displayformat
