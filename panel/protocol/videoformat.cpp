/*
 * Maps a resolution caption and a frame-rate caption to a camera video-format code. There are two
 * kinds of code: the register 72h code, and the IP command code, whose table depends on whether
 * the model string is exactly kModelQX82. Each table row holds one code per frame rate, in the
 * order of kRates. lookup finds the rate's index, takes the first row whose resolution matches,
 * and returns that row's code or nothing.
 */
#include "cmdtables.h"

#include <QStringList>

const QString kModelQX82 = QStringLiteral("QX82*/92*");
const QString kModelQX71 = QStringLiteral("QX71*");

namespace {

const QStringList kRates = {
    QStringLiteral("60 fps"), QStringLiteral("59.94 fps"), QStringLiteral("50 fps"),
    QStringLiteral("30 fps"), QStringLiteral("29.97 fps"), QStringLiteral("25 fps"),
    QStringLiteral("24 fps"), QStringLiteral("23.976 fps")};

struct FormatRow {
    const char *resolution;
    int codes[8];  // by frame rate in the order of kRates; -1 = not available
    bool anyRate = false;  // one code whatever the frame rate
};

// Register 72h codes.
const FormatRow kRegTable[] = {
    {"4K", {40, 38, 39, 34, 32, 33, 45, 44}},
    {"UHD", {37, 35, 36, 31, 29, 30, 43, 42}},
    {"1080p", {21, 19, 20, 7, 6, 8, 27, 26}},
    {"720p", {10, 9, 12, 15, 14, 17, 57, 56}},
    {"1080i", {2, 1, 4, -1, -1, -1, -1, -1}},
    {"PAL", {5, 5, 5, 5, 5, 5, 5, 5}, true},
    {"NTSC", {3, 3, 3, 3, 3, 3, 3, 3}, true},
};

const FormatRow kIpTableQX82[] = {
    {"4K", {23, 25, 24, 21, 26, 22, -1, -1}},
    {"1080p", {0, 14, 1, 4, 16, 5, 17, 18}},
    {"720p", {6, 19, 7, 8, 20, 9, -1, -1}},
    {"1080i", {2, 15, 3, -1, -1, -1, -1, -1}},
};

const FormatRow kIpTableOther[] = {
    {"UHD", {1, 2, 3, 4, 5, 6, -1, -1}},
    {"1080p", {7, 8, 9, 10, 11, 12, -1, -1}},
    {"720p", {13, 14, 15, 16, 17, 18, -1, -1}},
    {"1080i", {20, 21, 22, -1, -1, -1, -1, -1}},
};

template <size_t N>
std::optional<int> lookup(const FormatRow (&table)[N], const QString &resolution, const QString &framerate)
{
    // indexOf gives -1 for an unknown caption; the check waits until a row matches, so anyRate
    // rows still answer (for example "PAL" with "12 fps" gives 5).
    const int rate = kRates.indexOf(framerate);
    for (const FormatRow &row : table) {
        if (resolution != QLatin1String(row.resolution))
            continue;
        if (row.anyRate)
            return row.codes[0];
        // An unknown rate or a -1 cell gives nothing, for example "1080i" at "30 fps" (index 3).
        if (rate < 0 || row.codes[rate] < 0)
            return std::nullopt;
        return row.codes[rate];
    }
    // A resolution that no row names, such as "UHD" in kIpTableQX82, gives nothing.
    return std::nullopt;
}

}  // namespace

std::optional<int> videoFormatRegCode(const QString &resolution, const QString &framerate)
{
    return lookup(kRegTable, resolution, framerate);
}

std::optional<int> videoFormatIpCode(const QString &model, const QString &resolution, const QString &framerate)
{
    // Any model other than the exact QX82 string uses kIpTableOther, so "4K" finds no code there.
    if (model == kModelQX82)
        return lookup(kIpTableQX82, resolution, framerate);
    return lookup(kIpTableOther, resolution, framerate);
}
