#pragma once
// The command log the stand-in board commands write on a simulated board.

#include <QFile>
#include <QStringList>

inline QStringList boardCommandLog(const QString &root)
{
    QFile f(root + "/var/log/board-commands.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

inline void clearBoardCommandLog(const QString &root)
{
    QFile::remove(root + "/var/log/board-commands.log");
}

// Puts the stand-in board commands first on PATH.
inline void useBoardStandIns(const QString &extraFirst = QString())
{
    const QString bin = qEnvironmentVariable("VOREL_SOURCE_DIR") + "/tools/boardsim/bin";
    QString path = bin + ":" + qEnvironmentVariable("PATH");
    if (!extraFirst.isEmpty())
        path = extraFirst + ":" + path;
    qputenv("PATH", path.toLocal8Bit());
}
