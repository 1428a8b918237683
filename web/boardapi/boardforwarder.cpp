#include "boardforwarder.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace web::boardapi {

namespace {

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

// The panel program may wait for its UI thread (camera search); allow it that long.
constexpr time_t kReadTimeoutSec = 120;
constexpr time_t kConnectTimeoutSec = 5;

std::unique_ptr<httplib::Client> makeClient(const Endpoint &ep)
{
    auto c = std::make_unique<httplib::Client>(ep.host, ep.port);
    c->set_keep_alive(true);
    c->set_url_encode(false); // the query goes on byte for byte
    c->set_connection_timeout(kConnectTimeoutSec, 0);
    c->set_read_timeout(kReadTimeoutSec, 0);
    c->set_write_timeout(30, 0);
    c->set_decompress(false);
    c->set_tcp_nodelay(true); // small requests and replies: no Nagle delay per exchange
    return c;
}

ProxyReply exchange(httplib::Client &client, const Endpoint &ep, const ProxyRequest &in)
{
    httplib::Request req;
    req.method = in.method;
    req.path = in.target;
    for (const auto &[name, value] : in.headers) {
        if (isHopByHopHeader(name) || iequals(name, "Host") || iequals(name, "Content-Length"))
            continue;
        req.headers.emplace(name, value);
    }
    req.headers.emplace("Host", ep.host + ":" + std::to_string(ep.port));
    if (!in.peer.empty()) {
        std::string forwardedFor = in.peer;
        for (const auto &[name, value] : in.headers)
            if (iequals(name, "X-Forwarded-For"))
                forwardedFor = value + ", " + in.peer;
        req.headers.erase("X-Forwarded-For");
        req.headers.emplace("X-Forwarded-For", forwardedFor);
        if (req.headers.find("X-Real-IP") == req.headers.end())
            req.headers.emplace("X-Real-IP", in.peer);
    }
    req.body = in.body;

    ProxyReply out;
    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    if (!client.send(req, res, err)) {
        out.error = httplib::to_string(err);
        return out;
    }
    out.delivered = true;
    out.status = res.status;
    for (const auto &[name, value] : res.headers) {
        if (isHopByHopHeader(name) || iequals(name, "Content-Length"))
            continue;
        out.headers.emplace_back(name, value);
    }
    out.body = std::move(res.body);
    return out;
}

} // namespace

std::optional<Endpoint> parseTargetUrl(std::string_view url)
{
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) == scheme)
        url.remove_prefix(scheme.size());
    if (!url.empty() && url.back() == '/')
        url.remove_suffix(1);
    const auto colon = url.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    std::string_view host = url.substr(0, colon);
    std::string_view port = url.substr(colon + 1);
    if (port.empty() || port.size() > 5 || host.find('/') != std::string_view::npos)
        return std::nullopt;
    int p = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return std::nullopt;
        p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535)
        return std::nullopt;
    return Endpoint{std::string(host), p};
}

std::optional<std::string> rewriteBoardTarget(std::string_view requestTarget)
{
    constexpr std::string_view prefix = "/board/";
    if (requestTarget.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    requestTarget.remove_prefix(prefix.size() - 1); // keep the slash
    return std::string(requestTarget);
}

bool isHopByHopHeader(std::string_view name)
{
    static constexpr std::string_view hop[] = {"Connection", "Keep-Alive", "Proxy-Authenticate",
                                               "Proxy-Authorization", "Proxy-Connection", "TE",
                                               "Trailer", "Transfer-Encoding", "Upgrade"};
    return std::any_of(std::begin(hop), std::end(hop), [&](std::string_view h) { return iequals(h, name); });
}

class BoardForwarder::Impl
{
public:
    Impl(Endpoint ep, unsigned workers, unsigned inlineLimit) : m_ep(std::move(ep)), m_inlineLimit(inlineLimit)
    {
        for (unsigned i = 0; i < std::max(1u, workers); ++i)
            m_threads.emplace_back([this] { run(); });
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        for (auto &t : m_threads)
            t.join();
    }

    void push(ProxyRequest r, Done d)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({std::move(r), std::move(d)});
        }
        m_cv.notify_one();
    }

    ProxyReply now(const ProxyRequest &r)
    {
        auto c = makeClient(m_ep);
        return exchange(*c, m_ep, r);
    }

    std::optional<ProxyReply> here(const ProxyRequest &r)
    {
        if (m_inlineBusy.fetch_add(1) >= m_inlineLimit) {
            m_inlineBusy.fetch_sub(1);
            return std::nullopt;
        }
        // One connection per calling thread and forwarder.
        thread_local std::unordered_map<const Impl *, std::unique_ptr<httplib::Client>> clients;
        auto &client = clients[this];
        if (!client)
            client = makeClient(m_ep);
        ProxyReply reply = exchange(*client, m_ep, r);
        if (!reply.delivered)
            client.reset();
        m_inlineBusy.fetch_sub(1);
        return reply;
    }

private:
    struct Job
    {
        ProxyRequest request;
        Done done;
    };

    void run()
    {
        auto client = makeClient(m_ep);
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            ProxyReply reply = exchange(*client, m_ep, job.request);
            if (!reply.delivered)
                client = makeClient(m_ep); // start the next exchange on a fresh connection
            job.done(std::move(reply));
        }
    }

    Endpoint m_ep;
    const unsigned m_inlineLimit;
    std::atomic<unsigned> m_inlineBusy{0};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

BoardForwarder::BoardForwarder(Endpoint endpoint, unsigned workers, unsigned inlineLimit)
    : m_impl(std::make_unique<Impl>(std::move(endpoint), workers, inlineLimit))
{
}

BoardForwarder::~BoardForwarder() = default;

void BoardForwarder::forward(ProxyRequest request, Done done)
{
    m_impl->push(std::move(request), std::move(done));
}

ProxyReply BoardForwarder::forwardNow(const ProxyRequest &request)
{
    return m_impl->now(request);
}

std::optional<ProxyReply> BoardForwarder::tryForwardHere(const ProxyRequest &request)
{
    return m_impl->here(request);
}

} // namespace web::boardapi
