/*
 * Rewrites the "/opt/UI/" image references in style texts to this board's image folder. imageDir
 * checks for -07.png on each call and falls back to the built-in resources.
 */
#include "stylesheets.h"

#include "board.h"

#include <QFileInfo>

namespace style {

namespace {
const QString kBoardImages = QStringLiteral("/opt/UI/");
}

QString imageDir()
{
    const QString onBoard = board::path(QStringLiteral("/opt/UI"));
    if (QFileInfo::exists(onBoard + QStringLiteral("/-07.png")))
        return onBoard;
    return QStringLiteral(":/opt/UI");
}

QString imagePath(const QString &fileName)
{
    return imageDir() + QLatin1Char('/') + fileName;
}

QString resolved(const QString &text)
{
    if (!text.contains(kBoardImages))
        return text;
    QString out = text;
    // Only "url(" references are rewritten; with the fallback, "url(/opt/UI/-07.png)" becomes
    // "url(:/opt/UI/-07.png)".
    out.replace(QStringLiteral("url(") + kBoardImages, QStringLiteral("url(") + imageDir() + QLatin1Char('/'));
    return out;
}

QString resolved(const char *text)
{
    return resolved(QString::fromUtf8(text));
}

}  // namespace style
