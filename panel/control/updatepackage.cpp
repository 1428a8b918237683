/*
 * Pure helpers for the USB update. Name tests pick a package from a drive listing, the MCU update
 * frames are built through mcu::buildFrame, and a text edit adds a line to the boot script.
 */
#include "updatepackage.h"

#include "knobport.h"

namespace update {

PackageKind classifyEntry(const QString &name)
{
    // ".pk" is required first, and "vorel" is tested before "RCPConfigs", so "vorel-RCPConfigs.pk"
    // counts as software.
    if (!name.contains(QLatin1String(".pk")))
        return PackageKind::None;
    if (name.contains(QLatin1String("vorel")))
        return PackageKind::Software;
    if (name.contains(QLatin1String("RCPConfigs")))
        return PackageKind::Settings;
    return PackageKind::None;
}

PackageChoice firstPackage(const QStringList &entries)
{
    for (const QString &e : entries) {
        const PackageKind k = classifyEntry(e);
        if (k != PackageKind::None)
            return {k, e};
    }
    return {};
}

namespace {
constexpr uint8_t kUpdateStart = 0x01;
constexpr uint8_t kUpdateEnd = 0x02;
constexpr uint8_t kUpdateControlType = 0x80;

QByteArray controlFrame(uint8_t what)
{
    return mcu::buildFrame(mcu::kStartByte, mcu::kCmdUpdateControl,
                           QByteArray{1, char(kUpdateControlType)} + char(what));
}
}  // namespace

QByteArray mcuStartFrame()
{
    return controlFrame(kUpdateStart);
}

QByteArray mcuEndFrame()
{
    return controlFrame(kUpdateEnd);
}

QByteArray mcuDataFrame(const QByteArray &chunk)
{
    return mcu::buildFrame(mcu::kStartByte, mcu::kCmdUpdateData, chunk);
}

QList<QByteArray> mcuDataFrames(const QByteArray &image)
{
    QList<QByteArray> out;
    // Example: a 2500-byte image gives chunks at 0, 1024 and 2048, the last one 452 bytes long. An
    // empty image gives no frames.
    for (int at = 0; at < image.size(); at += kMcuChunk)
        out.append(mcuDataFrame(image.mid(at, kMcuChunk)));
    return out;
}

QString withWebServiceLine(const QString &script, bool *changed)
{
    if (changed)
        *changed = false;
    // An existing web-service start line anywhere in the script means no edit is made.
    if (script.contains(QLatin1String("/oem/usr/bin/vorelv3-web &")))
        return script;
    QStringList lines = script.split(QLatin1Char('\n'));
    QStringList out;
    bool added = false;
    for (int i = 0; i < lines.size(); ++i) {
        out.append(lines[i]);
        if (lines[i].contains(QLatin1String("bin/VORELV2 &"))) {
            out.append(kWebStartLine);
            added = true;
        }
    }
    if (changed)
        *changed = added;
    if (!added)
        return script;
    // Splitting on '\n' and joining again restores the text line for line, with the web line
    // inserted. A final newline is appended when the original had none.
    QString result = out.join(QLatin1Char('\n'));
    if (!result.endsWith(QLatin1Char('\n')))
        result.append(QLatin1Char('\n'));
    return result;
}

}  // namespace update
