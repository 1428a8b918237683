#pragma once
// The panel API's listener: its settings file and the HTTP server that hands
// every request to the RequestHandler.

#include <QString>
#include <memory>

class QCoreApplication;
class RequestHandler;

namespace api {

// Group "web_config" of the listener settings file. The pool is fixed at
// minThreads workers (maxThreads caps it); cleanupInterval, maxMultiPartSize
// and path are kept for the file's readers but the server has no use for them.
struct HttpSettings {
    QString host = QStringLiteral("127.0.0.1");  // loopback: the API has no login of its own
    int port = 1770;
    int minThreads = 4;
    int maxThreads = 100;
    int cleanupInterval = 60000;
    int readTimeout = 60000;
    int maxRequestSize = 16000;
    int maxMultiPartSize = 30000000;
    QString path = QStringLiteral("/home/web");
};

// Board path of the settings file.
QString httpSettingsFile();

// Reads the file; when it is missing, first removes stale "web.*" files next
// to it and writes the defaults. An existing file is never rewritten.
HttpSettings loadHttpSettings(const QString &file);

class HttpListener
{
public:
    // Starts listening at once; listening() tells whether the port could be bound.
    HttpListener(const HttpSettings &settings, RequestHandler *handler);
    ~HttpListener();
    HttpListener(const HttpListener &) = delete;
    HttpListener &operator=(const HttpListener &) = delete;

    // Stops accepting and joins the workers; requests still queued are dropped.
    void stop();
    bool listening() const;
    // The bound port (useful with port 0); 0 when not listening.
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace api

// Start-up: reads (or first writes) the settings file and starts the listener
// for gRequestHandler; the listener lives until the application ends. A port
// that cannot be bound is logged; the panel runs on without its API.
void httpServiceInit(QCoreApplication &application);
