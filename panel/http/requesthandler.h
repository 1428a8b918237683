#pragma once
// The panel API's request handler. It lives on the UI thread; listener
// workers hand requests in through service() and never wait: each request is
// queued as one exchange and answered through its reply sink when the UI
// thread has dealt with it. Exchanges run strictly one after another, so the
// handler's single set of exchange fields is never shared by two requests.

#include "apirecords.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>

namespace api {

struct ApiRequest {
    QString method;  // "GET", "POST", ...
    QString path;
    QByteArray body;
    QMap<QString, QString> query;
};

struct ApiReply {
    int status = 200;
    QByteArray body;  // empty: no body
    QByteArray contentType = QByteArrayLiteral("text/plain; charset=utf-8");
};

// Called exactly once per request, from the handler's thread or a listener worker.
using ReplySink = std::function<void(const ApiReply &)>;

}  // namespace api

class RequestHandler : public QObject
{
    Q_OBJECT
public:
    // How long a camera search collects answers before the reply.
    static constexpr int kSearchWaitMs = 500;

    explicit RequestHandler(QObject *parent = nullptr);

    // Any thread. Queues the request; the sink gets the reply later.
    void service(api::ApiRequest request, api::ReplySink reply);

    // Builds a record from the handler's state and hands it to the UI side:
    // type 0 the last assignment (index 100), type 1 one network field (index 0..3).
    void dataexchange(int type, int index);

    // UI thread: exchanges waiting behind the running one.
    int queuedExchanges() const { return int(m_queue.size()); }

signals:
    void signal_Sendstructdata(QVariant varValue, int type, int index);
    void signal_Getdata(int type, int index);
    void signal_error(int code);
    void signal_Reveddata();

public slots:
    void slot_Revgetdata(QVariant varValue, int type);

private:
    struct Exchange {
        api::ApiRequest request;
        api::ReplySink reply;
    };
    void enqueue(Exchange e);
    void startNext();
    void finish(const api::ApiReply &reply);
    // Waits for the UI side's answer; replies 503 when nothing is there to answer.
    bool awaitData(std::function<void()> then);

    void runCamSearch();
    void runCamAllocate();
    void runGetAllocation();
    void runNetworkGet();
    void runNetworkPost();
    void runVersion();

    std::deque<Exchange> m_queue;
    Exchange m_current;
    bool m_busy = false;
    std::function<void()> m_onData;
    std::function<void(int)> m_onCode;

    // State kept between exchanges.
    Cameraallocates m_assignment;
    Getallocations m_page;
    Networks m_network;
};
