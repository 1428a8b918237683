#include "globals.h"

#include <QApplication>
#include <QLoggingCategory>

#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif
#ifdef HAVE_VOREL_PANEL_UI
#include "mainwindow.h"
#else
#include <QLabel>
#endif

Q_LOGGING_CATEGORY(lcMain, "vorel.main")

int main(int argc, char *argv[])
{
    initGlobals();

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VORELV2"));

#ifdef HAVE_VOREL_PANEL_PROTOCOL
    // Creates the camera links and their threads; lives for the whole process.
    gPtzProtocol = new PTZProtocol();
#endif
    // The HTTP request handler and listener start here once the panel API exists;
    // MainWindow::setRequestHandler() hands the handler to the window.

#ifdef HAVE_VOREL_PANEL_UI
    MainWindow window;
#else
    QLabel window(QStringLiteral("VORELV2 %1").arg(gSoftWareVersion));
    window.setAlignment(Qt::AlignCenter);
#endif
    window.resize(480, 850);
    window.show();
    qCInfo(lcMain) << "VORELV2 started" << gSoftWareVersion;
    return app.exec();
}
