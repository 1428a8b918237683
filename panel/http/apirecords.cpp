/*
 * Holds the fixed lists that camera-assignment indexes point into and the checks made against
 * them. Each list is a function-local static, built once on first use. labelText turns a label
 * number into its shown text. assignmentProblem tests an assignment against the slot range,
 * labelText and the list sizes, and returns the first rule that fails, as text.
 */
#include "apirecords.h"

namespace api {

const QStringList &ipCameraModels()
{
    static const QStringList l{QStringLiteral("QX610e"), QStringLiteral("QX82*/92*"), QStringLiteral("QX610-18X"),
                               QStringLiteral("QX620-18X"), QStringLiteral("Universal")};
    return l;
}

const QStringList &videoFormats()
{
    static const QStringList l{QStringLiteral("4K"),   QStringLiteral("UHD"), QStringLiteral("1080i"),
                               QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("PAL"),
                               QStringLiteral("NTSC")};
    return l;
}

const QStringList &frameRates()
{
    static const QStringList l{QStringLiteral("23.976 fps"), QStringLiteral("24 fps"),    QStringLiteral("25 fps"),
                               QStringLiteral("29.97 fps"),  QStringLiteral("30 fps"),    QStringLiteral("50 fps"),
                               QStringLiteral("59.94 fps"),  QStringLiteral("60 fps")};
    return l;
}

const QStringList &protocols()
{
    static const QStringList l{QStringLiteral("ip"), QStringLiteral("485")};
    return l;
}

const QStringList &letterLabels()
{
    // Built by a lambda that runs once on the first call: 26 one-letter strings, so index 0 is A
    // and index 25 is Z.
    static const QStringList l = [] {
        QStringList letters;
        for (char c = 'A'; c <= 'Z'; ++c)
            letters << QString(QLatin1Char(c));
        return letters;
    }();
    return l;
}

void registerMetaTypes()
{
    // Registers the three record types so they can travel in a QVariant and through queued
    // signals; the handler calls this from its constructor.
    qRegisterMetaType<Cameraallocates>("Cameraallocates");
    qRegisterMetaType<Getallocations>("Getallocations");
    qRegisterMetaType<Networks>("Networks");
}

std::optional<QString> labelText(int label)
{
    if (label >= 0)
        return QString::number(label);
    if (label < kLowestLabel)
        return std::nullopt;
    // The letter index is -1 - label: -1 gives 0 (A) and -26 gives 25 (Z); lower labels have
    // already returned nothing, so at() stays in range.
    return letterLabels().at(-1 - label);
}

std::optional<QString> assignmentProblem(const Cameraallocates &a)
{
    // Checks run in this order and only the first problem is reported; each list bound is the
    // list's size, so a longer list widens the accepted range.
    if (a.Labelhardid < 1 || a.Labelhardid > kSlotCount)
        return QStringLiteral("slot %1 outside 1..%2").arg(a.Labelhardid).arg(kSlotCount);
    if (!labelText(a.Label))
        return QStringLiteral("label %1 below %2").arg(a.Label).arg(kLowestLabel);
    if (a.CamModel < 0 || a.CamModel >= ipCameraModels().size())
        return QStringLiteral("model index %1 outside the list").arg(a.CamModel);
    if (a.CamResolution < 0 || a.CamResolution >= videoFormats().size())
        return QStringLiteral("format index %1 outside the list").arg(a.CamResolution);
    if (a.CamFrameRate < 0 || a.CamFrameRate >= frameRates().size())
        return QStringLiteral("frame-rate index %1 outside the list").arg(a.CamFrameRate);
    return std::nullopt;
}

}  // namespace api
