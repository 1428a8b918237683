/*
 * Runs the panel API's HTTP server on its own worker threads and hands each request to a
 * RequestHandler. loadHttpSettings reads the listener settings and writes the defaults first when
 * the file is missing. HttpListener turns the settings into server limits, converts each request
 * into an ApiRequest and passes it with a callback that writes the ApiReply back. httpServiceInit
 * wires these together and stops the listener when the application quits.
 */
#include "httpservice.h"

#include "board.h"
#include "globals.h"
#include "requesthandler.h"

#include <restinio/all.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTextCodec>
#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcHttp, "vorel.http")

namespace api {

namespace {

constexpr char kGroup[] = "web_config";

std::string toStd(const QString &s)
{
    return s.toStdString();
}

QString fromView(restinio::string_view_t v)
{
    return QString::fromUtf8(v.data(), int(v.size()));
}

void removeStaleFiles(const QString &file)
{
    const QFileInfo info(file);
    QDir dir = info.dir();
    // For "/home/web.ini" the pattern is "web.*", matched among the directory's files including
    // hidden and system ones; a failed removal is logged and the others still go ahead.
    const QString pattern = info.completeBaseName() + QStringLiteral(".*");
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!dir.remove(name))
            qCWarning(lcHttp) << "cannot remove" << dir.filePath(name);
    }
}

// Values are written as text; intValue reads them back trimmed, so a hand-edited number with
// spaces around it still parses.
void writeDefaults(QSettings &s)
{
    const HttpSettings d;
    s.setValue(QStringLiteral("port"), QString::number(d.port));
    s.setValue(QStringLiteral("minThreads"), QString::number(d.minThreads));
    s.setValue(QStringLiteral("maxThreads"), QString::number(d.maxThreads));
    s.setValue(QStringLiteral("cleanupInterval"), QString::number(d.cleanupInterval));
    s.setValue(QStringLiteral("readTimeout"), QString::number(d.readTimeout));
    s.setValue(QStringLiteral("maxRequestSize"), QString::number(d.maxRequestSize));
    s.setValue(QStringLiteral("maxMultiPartSize"), QString::number(d.maxMultiPartSize));
    s.setValue(QStringLiteral("path"), d.path);
    s.setValue(QStringLiteral("host"), d.host);
}

int intValue(const QSettings &s, const char *key, int fallback)
{
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
    // Anything that is not an integer, including a missing key, keeps the built-in default: a port
    // of "abc" gives 1770.
    return ok ? v : fallback;
}

}  // namespace

QString httpSettingsFile()
{
    return board::path(QStringLiteral("/home/web.ini"));
}

HttpSettings loadHttpSettings(const QString &file)
{
    const bool fresh = !QFileInfo::exists(file);
    if (fresh)
        removeStaleFiles(file);
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QLatin1String(kGroup));
    if (fresh) {
        writeDefaults(s);
        // sync() right after the defaults puts the file on disk before the values are read back.
        s.sync();
    }
    HttpSettings r;
    r.host = s.value(QStringLiteral("host"), r.host).toString().trimmed();
    // An empty or all-space host falls back to the default host.
    if (r.host.isEmpty())
        r.host = HttpSettings{}.host;
    r.port = intValue(s, "port", r.port);
    r.minThreads = intValue(s, "minThreads", r.minThreads);
    r.maxThreads = intValue(s, "maxThreads", r.maxThreads);
    r.cleanupInterval = intValue(s, "cleanupInterval", r.cleanupInterval);
    r.readTimeout = intValue(s, "readTimeout", r.readTimeout);
    r.maxRequestSize = intValue(s, "maxRequestSize", r.maxRequestSize);
    r.maxMultiPartSize = intValue(s, "maxMultiPartSize", r.maxMultiPartSize);
    r.path = s.value(QStringLiteral("path"), r.path).toString();
    s.endGroup();
    return r;
}

struct HttpListener::Impl {
    using Traits = restinio::default_traits_t;
    restinio::running_server_handle_t<Traits> server;
    // Atomic because the post-bind hook writes it on a server thread while port() may read it from
    // another thread.
    std::atomic<int> port{0};
};

namespace {

ApiRequest toApiRequest(const restinio::request_handle_t &req)
{
    ApiRequest r;
    r.method = QString::fromLatin1(req->header().method().c_str());
    r.path = fromView(req->header().path());
    r.body = QByteArray(req->body().data(), int(req->body().size()));
    // Pairs are parsed with the JavaScript-compatible rules; a query that fails to parse leaves
    // r.query empty, so Group then reads as 0.
    const auto query = restinio::try_parse_query<restinio::parse_query_traits::javascript_compatible>(
        req->header().query());
    if (query) {
        for (const auto &[key, value] : *query)
            r.query.insert(fromView(key), fromView(value));
    } else {
        qCDebug(lcHttp) << "query not understood:" << fromView(req->header().query());
    }
    return r;
}

void sendReply(const restinio::request_handle_t &req, const ApiReply &reply)
{
    // Any status other than 200 gets the reason phrase "Service Unavailable", which matches the
    // 503 the handler sends.
    auto response = req->create_response(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(reply.status)},
        reply.status == 200 ? std::string("OK") : std::string("Service Unavailable")});
    // An empty body sends neither a Content-Type header nor a body.
    if (!reply.body.isEmpty()) {
        response.append_header(restinio::http_field::content_type, reply.contentType.toStdString());
        response.set_body(reply.body.toStdString());
    }
    response.done();
}

}  // namespace

HttpListener::HttpListener(const HttpSettings &settings, RequestHandler *handler) : d(std::make_unique<Impl>())
{
    // minThreads is clamped into 1..max(1, maxThreads): the defaults 4 and 100 give 4 workers, 0
    // gives 1, and minThreads 8 with maxThreads 2 gives 2.
    const std::size_t threads = static_cast<std::size_t>(std::clamp(settings.minThreads, 1, std::max(1, settings.maxThreads)));
    // One limit caps the URL, header field and body sizes alike and never falls below 1024 bytes;
    // the default 16000 is used as it is.
    const auto size = static_cast<std::size_t>(std::max(1024, settings.maxRequestSize));
    Impl *impl = d.get();
    // Runs on a worker thread; the reply callback keeps the request handle, so the response can be
    // written whenever the handler answers, long after request_accepted is returned.
    auto onRequest = [handler](restinio::request_handle_t req) {
        handler->service(toApiRequest(req), [req](const ApiReply &reply) { sendReply(req, reply); });
        return restinio::request_accepted();
    };
    try {
        d->server = restinio::run_async(
            restinio::own_io_context(),
            restinio::server_settings_t<Impl::Traits>{}
                .address(toStd(settings.host))
                .port(static_cast<std::uint16_t>(settings.port))
                .request_handler(std::move(onRequest))
                .read_next_http_message_timelimit(std::chrono::milliseconds(std::max(1, settings.readTimeout)))
                // Exchanges wait their turn on the UI thread; a client is not cut off for that.
                .handle_request_timeout(std::chrono::minutes(10))
                .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}
                                              .max_url_size(size)
                                              .max_field_value_size(size)
                                              .max_body_size(size))
                .acceptor_post_bind_hook([impl](asio::ip::tcp::acceptor &acceptor) {
                    // Records the port actually bound, which differs from settings.port when 0
                    // asks for any free port.
                    impl->port = acceptor.local_endpoint().port();
                }),
            threads);
        qCInfo(lcHttp) << "panel API listening on" << settings.host << d->port.load() << "with" << threads << "workers";
    } catch (const std::exception &e) {
        // A failed start leaves no server, so listening() is false and port() is 0; the
        // constructor itself does not throw.
        d->server.reset();
        d->port = 0;
        qCWarning(lcHttp) << "panel API cannot listen on" << settings.host << settings.port << ":" << e.what();
    }
}

HttpListener::~HttpListener()
{
    stop();
}

void HttpListener::stop()
{
    if (!d->server)
        return;
    // wait() joins the workers; resetting afterwards makes a second call return at once, such as
    // the destructor's call after aboutToQuit.
    d->server->stop();
    d->server->wait();
    d->server.reset();
    d->port = 0;
}

bool HttpListener::listening() const
{
    return bool(d->server);
}

int HttpListener::port() const
{
    return d->port;
}

}  // namespace api

void httpServiceInit(QCoreApplication &application)
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    const api::HttpSettings settings = api::loadHttpSettings(api::httpSettingsFile());
    // An existing global handler is reused; otherwise a new one is created as a child of the
    // application.
    if (!gRequestHandler) {
        gRequestHandler = new RequestHandler(&application);
    }
    // Owned by the application: stopped and joined when the application object goes.
    struct ListenerHolder : QObject {
        ListenerHolder(const api::HttpSettings &s, QObject *parent)
            : QObject(parent), listener(s, gRequestHandler)
        {
        }
        api::HttpListener listener;
    };
    auto *holder = new ListenerHolder(settings, &application);
    // Workers must be gone before the handler they call is destroyed with the application.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, holder, [holder] { holder->listener.stop(); });

    const QFileInfo nginx(board::path(QStringLiteral("/usr/sbin/nginx")));
    if (nginx.exists()) {
        // A file or a whole directory at that board path is removed; a failure is only logged.
        const bool removed = nginx.isDir() ? QDir(nginx.filePath()).removeRecursively() : QFile::remove(nginx.filePath());
        if (!removed)
            qCWarning(lcHttp) << "cannot remove" << nginx.filePath();
    }
}
