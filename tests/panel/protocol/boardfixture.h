#pragma once
// A simulated board for protocol and link tests: board.ini under a temporary
// VOREL_BOARD_ROOT, written before anything reads the board configuration
// (it is cached on first use), with the search on loopback.

#include "../common/boardini.h"
#include "../common/freeudpport.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

inline QTemporaryDir &boardRoot()
{
    static QTemporaryDir dir;
    return dir;
}

// Call first thing in main(). Extra keys go into [board] as given.
inline void makeTestBoard(const QMap<QString, QString> &keys = {})
{
    QTemporaryDir &root = boardRoot();
    QMap<QString, QString> all{{QStringLiteral("searchAddress"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("searchPort"), QStringLiteral("9")},
                               {QStringLiteral("udpPort"), QString::number(freeUdpPort())},  // the board layer takes no port 0
                               {QStringLiteral("rs232"), QStringLiteral("/nonexistent/rs232")},
                               {QStringLiteral("rs422"), QStringLiteral("/nonexistent/rs422")},
                               {QStringLiteral("rs485"), QStringLiteral("/nonexistent/rs485")}};
    for (auto it = keys.begin(); it != keys.end(); ++it)
        all[it.key()] = it.value();
    if (!writeBoardIni(root.path(), all))
        std::abort();
    qputenv("VOREL_BOARD_ROOT", root.path().toUtf8());
}
