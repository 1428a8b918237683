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

// Serial lines and the MCU pointed at devices that do not exist under root, the
// search on loopback: a board for widget tests and start-up figures.
inline QMap<QString, QString> boardWithoutLines(const QString &root)
{
    const QString dev = root + QStringLiteral("/dev/none");
    return {{QStringLiteral("rs232"), dev + QLatin1Char('0')},
            {QStringLiteral("rs422"), dev + QLatin1Char('1')},
            {QStringLiteral("rs485"), dev + QLatin1Char('2')},
            {QStringLiteral("mcu"), dev + QLatin1Char('3')},
            {QStringLiteral("searchAddress"), QStringLiteral("127.0.0.1")}};
}
