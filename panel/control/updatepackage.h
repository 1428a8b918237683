#pragma once
// USB update: what the drive poll recognises, the texts of the update screen,
// the MCU firmware frames and the start-script edit. Plain functions, no I/O.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace update {

enum class PackageKind { None, Software, Settings };

// Case-sensitive substring tests on a drive entry name: "vorel" + ".pk" is a
// software package, "RCPConfigs" + ".pk" a settings package.
PackageKind classifyEntry(const QString &name);

struct PackageChoice {
    PackageKind kind = PackageKind::None;
    QString name;
};
// The first entry, in list order, that is a package of either kind decides.
PackageChoice firstPackage(const QStringList &entries);

// Staged file names.
inline const QString kPanelProgram = QStringLiteral("VORELV2");
inline const QString kWebProgram = QStringLiteral("vorelv3-web");
inline const QString kMcuImage = QStringLiteral("mcu.bin");

// Texts of the update screen. The two success texts use the full-width comma.
inline const QString kTextUpdating = QStringLiteral("Updating...............");
inline const QString kTextConfigsImported = QStringLiteral("USB configs import success,Going to Reboot");
inline const QString kTextSuccessReboot = QStringLiteral("Update Success\uFF0CGoing to Reboot");
inline const QString kTextFailed = QStringLiteral("Update Failed,Please Push Back");
inline const QString kTextMcuSuccess = QStringLiteral("Update Success\uFF0CPlease Restart Manually");
inline const QString kTextMcuFailed = QStringLiteral("MCU Update Failed,Please Restart Manually");

// MCU firmware frames: start 5A 08 00 01 80 01 cs DD, data 5A L L 81 <bytes> cs DD
// (L = bytes + 6, little-endian), end 5A 08 00 01 80 02 cs DD.
constexpr int kMcuChunk = 1024;
QByteArray mcuStartFrame();
QByteArray mcuEndFrame();
QByteArray mcuDataFrame(const QByteArray &chunk);
// The data frames for a whole image, in order: full 1024-byte chunks, then the rest.
QList<QByteArray> mcuDataFrames(const QByteArray &image);

// The start-script line that starts the web service at boot.
inline const QString kWebStartLine = QStringLiteral("        /oem/usr/bin/vorelv3-web &");
// Adds kWebStartLine after every line that starts the panel program ("bin/VORELV2 &"),
// unless the script already starts the web service. Returns the script unchanged
// (and *changed false) when there is nothing to do.
QString withWebServiceLine(const QString &script, bool *changed = nullptr);

}  // namespace update
