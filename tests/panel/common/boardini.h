#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

// <root>/etc/vorel/board.ini with the given [board] keys. Write it before
// anything reads the board configuration: it is read once and cached.
inline bool writeBoardIni(const QString &root, const QMap<QString, QString> &keys)
{
    if (!QDir(root).mkpath(QStringLiteral("etc/vorel")))
        return false;
    QFile f(root + QStringLiteral("/etc/vorel/board.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray text = "[board]\n";
    for (auto it = keys.begin(); it != keys.end(); ++it)
        text += QStringLiteral("%1=%2\n").arg(it.key(), it.value()).toUtf8();
    return f.write(text) == text.size() && f.flush();
}
