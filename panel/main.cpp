#include "globals.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMain, "vorel.main")

int main(int argc, char *argv[])
{
    initGlobals();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VORELV2"));

    QLabel window(QStringLiteral("VORELV2 %1").arg(gSoftWareVersion));
    window.setAlignment(Qt::AlignCenter);
    window.resize(480, 850);
    window.show();
    qCInfo(lcMain) << "VORELV2 started" << gSoftWareVersion;
    return app.exec();
}
