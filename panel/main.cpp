/*
 * Starts the panel: it sets up the globals and the Qt application, then, depending on the build
 * flags, creates the protocol object, the HTTP request handler and service, and either the main
 * window or a plain label that shows the version. When the API window is built in, an adapter
 * wraps the window and an applier connects it to the request handler before the window is shown
 * and the event loop runs.
 */
#include "globals.h"

#include <QApplication>
#include <QLoggingCategory>

#ifdef HAVE_VOREL_PANEL_PROTOCOL
#include "ptzprotocol.h"
#endif
#if defined(HAVE_VOREL_PANEL_HTTP) && __has_include("httpservice.h")
#define VOREL_WITH_PANEL_API 1
#include "httpservice.h"
#include "requesthandler.h"
#endif
#ifdef HAVE_VOREL_PANEL_UI
#include "mainwindow.h"
#if defined(VOREL_WITH_PANEL_API) && __has_include("apiwindowadapter.h")
#define VOREL_WITH_API_WINDOW 1
#include "apiwindowadapter.h"
#endif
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
#ifdef VOREL_WITH_PANEL_API
    gRequestHandler = new RequestHandler(&app);
    httpServiceInit(app);
#endif

#ifdef HAVE_VOREL_PANEL_UI
    MainWindow window;
#else
    QLabel window(QStringLiteral("VORELV2 %1").arg(gSoftWareVersion));
    window.setAlignment(Qt::AlignCenter);
#endif
    // The same size applies to either widget chosen above.
    window.resize(480, 850);
#ifdef VOREL_WITH_API_WINDOW
    // The API's records reach the window's state through this adapter.
    MainWindowApi<MainWindow> apiWindow(&window);
    // The adapter and applier are stack objects, so they stay connected until exec returns.
    ApiExchangeApplier applier(&apiWindow);
    applier.connectTo(gRequestHandler);
#endif
    window.show();
    qCInfo(lcMain) << "VORELV2 started" << gSoftWareVersion;
    return app.exec();
}
