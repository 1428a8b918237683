/*
 * Forwards proxied requests to the panel API over a limited pool of HTTP connections.
 * BoardForwarder::forward wraps the request and its callback in a Job and hands it to
 * ForwardPool::submit. submit takes an idle connection, opens a new one while under
 * maxConnections, or queues the job. Each job runs as an Exchange on its connection's strand:
 * connect if the socket is closed, write head and body, wait and read into a ReplyParser, then
 * complete or fail. complete gives the connection back through release and fail through dropped;
 * each of these starts the next queued job, so m_open stays the count of connections in use or
 * idle.
 */
#include "boardforwarder.h"

#include "replyparser.h"

#include <asio.hpp>

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <deque>
#include <mutex>

namespace web::boardapi {

namespace {

using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

// One connection to the panel API. Its socket and timer share a strand, so a time-out and the
// I/O it cuts short never run at once.
struct Connection
{
    explicit Connection(asio::io_context &io) : strand(asio::make_strand(io)), socket(strand), timer(strand) {}

    // A kept-open connection the panel closed (or wrote to) while idle is of no use. Looked at only
    // after a pause: back-to-back requests would pay a system call each, and a close just before
    // use is caught by sending once more on a fresh connection.
    bool stillUsable()
    {
        // Checks are skipped for the first 100 ms of idleness: a connection parked 40 ms ago is
        // taken as usable without a system call.
        if (std::chrono::steady_clock::now() - idleSince < std::chrono::milliseconds(100))
            return true;
        char byte;
        // Non-blocking one-byte peek. Only EAGAIN/EWOULDBLOCK (open, nothing pending) keeps the
        // connection; 0 (peer closed), a byte of unsolicited data, or any other error all make it
        // unusable.
        const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    // Declared before socket and timer because members are built in declaration order, and both
    // are constructed on this strand in the initializer list.
    Strand strand;
    tcp::socket socket;
    asio::steady_timer timer;
    // Each read_some fills at most this much, and that chunk is fed to the parser before the next
    // wait.
    std::array<char, 8192> buffer;
    // Set by release when the connection is parked, so it is valid whenever submit calls
    // stillUsable on an idle entry.
    std::chrono::steady_clock::time_point idleSince;
};

struct Job
{
    ProxyRequest request;
    BoardForwarder::Done done;
};

} // namespace

// Held through shared_ptr so that each Exchange keeps the pool alive until its last handler has
// run.
class ForwardPool : public std::enable_shared_from_this<ForwardPool>
{
public:
    ForwardPool(asio::io_context &io, Endpoint ep, ForwardLimits limits)
        : m_io(io), m_ep(std::move(ep)), m_limits(limits)
    {
        // A numeric host yields an endpoint once here, and connect then skips DNS; for a host name
        // m_numeric stays empty and every new connection resolves.
        asio::error_code ec;
        const auto address = asio::ip::make_address(m_ep.host, ec);
        if (!ec)
            m_numeric = tcp::endpoint(address, static_cast<unsigned short>(m_ep.port));
    }

    void submit(Job job);
    // An exchange is over with its connection: keep it for the next request or close it.
    void release(std::unique_ptr<Connection> conn, bool reusable);
    // An exchange failed on a connection that is now closed.
    void dropped();

    asio::io_context &io() { return m_io; }
    const Endpoint &endpoint() const { return m_ep; }
    const ForwardLimits &limits() const { return m_limits; }
    const std::optional<tcp::endpoint> &numericEndpoint() const { return m_numeric; }

private:
    void begin(Job job, std::unique_ptr<Connection> conn, bool reused);

    asio::io_context &m_io;
    const Endpoint m_ep;
    const ForwardLimits m_limits;
    std::optional<tcp::endpoint> m_numeric;

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::deque<Job> m_waiting;
    std::size_t m_open = 0; // connections in use or idle
};

namespace {

// One request and its reply on one connection; all its handlers run on the connection's strand.
class Exchange : public std::enable_shared_from_this<Exchange>
{
public:
    // The parser is built in place, knowing whether the request is HEAD, so a HEAD reply never
    // waits for a body.
    Exchange(std::shared_ptr<ForwardPool> pool, Job job, std::unique_ptr<Connection> conn, bool reused)
        : m_pool(std::move(pool)), m_job(std::move(job)), m_conn(std::move(conn)), m_reused(reused),
          m_parser(std::in_place, m_job.request.method == "HEAD")
    {
        // The head is built once; a retry on a fresh connection sends the same bytes again.
        m_head = buildRequestHead(m_job.request, m_pool->endpoint());
    }

    void start()
    {
        auto &strand = m_conn->strand;
        // An open socket means the connection came from the idle list, so it goes straight to
        // send.
        asio::dispatch(strand, [self = shared_from_this()] {
            if (self->m_conn->socket.is_open())
                self->send();
            else
                self->connect();
        });
    }

private:
    void arm(std::chrono::milliseconds timeout, const char *what)
    {
        // Every arm and disarm bumps m_timerSeq. A wait handler from an earlier arm that could not
        // be cancelled then sees a stale number and does nothing. Example: connect arms with 1,
        // send re-arms with 2, and a late handler carrying 1 returns.
        const auto seq = ++m_timerSeq;
        m_conn->timer.expires_after(timeout);
        m_conn->timer.async_wait([self = shared_from_this(), seq, what](const asio::error_code &ec) {
            if (ec || seq != self->m_timerSeq || !self->m_conn)
                return;
            self->m_timedOut = what;
            asio::error_code ignored;
            // Closing aborts the pending resolve wait, connect, write or read. Its handler then
            // calls fail, which reports m_timedOut instead of the socket error.
            self->m_conn->socket.close(ignored); // the pending operation ends with an error
        });
    }

    void disarm()
    {
        ++m_timerSeq;
        m_conn->timer.cancel();
    }

    void connect()
    {
        // One deadline covers both name resolution and the connect.
        arm(m_pool->limits().connectTimeout, "connect timeout");
        auto onConnected = [self = shared_from_this()](const asio::error_code &ec, const auto &) {
            if (ec)
                return self->fail(ec.message());
            asio::error_code ignored;
            self->m_conn->socket.set_option(tcp::no_delay(true), ignored); // small exchanges: no Nagle delay
            // Non-blocking so read_some in read() returns would_block instead of stalling the
            // event-loop thread.
            self->m_conn->socket.non_blocking(true, ignored); // read() never waits inside read_some
            self->send();
        };
        if (const auto &ep = m_pool->numericEndpoint()) {
            asio::async_connect(m_conn->socket, std::array<tcp::endpoint, 1>{*ep}, std::move(onConnected));
            return;
        }
        // The resolver is captured in its own handler to stay alive until resolution ends.
        auto resolver = std::make_shared<tcp::resolver>(m_conn->strand);
        const auto &ep = m_pool->endpoint();
        resolver->async_resolve(ep.host, std::to_string(ep.port),
                                [self = shared_from_this(), resolver, onConnected = std::move(onConnected)](
                                    const asio::error_code &ec, const tcp::resolver::results_type &results) mutable {
                                    if (ec)
                                        return self->fail(ec.message());
                                    // Closing the socket does not stop the resolve. Without this
                                    // check, async_connect would reopen the socket and carry on
                                    // after the deadline.
                                    if (!self->m_conn->socket.is_open() && self->m_timedOut)
                                        return self->fail(self->m_timedOut);
                                    asio::async_connect(self->m_conn->socket, results, std::move(onConnected));
                                });
    }

    void send()
    {
        // Armed once for the write and the whole reply, not per read, so the limit is total time
        // to a complete reply.
        arm(m_pool->limits().replyTimeout, "no reply in time");
        // Head and body go out in one gathered write; the body view stays valid because the job
        // holds bodyOwner.
        const std::array<asio::const_buffer, 2> parts{asio::buffer(m_head), asio::buffer(m_job.request.body)};
        asio::async_write(m_conn->socket, parts, [self = shared_from_this()](const asio::error_code &ec, std::size_t) {
            if (ec)
                return self->fail(ec.message());
            self->read();
        });
    }

    // Waits for the reply before reading: a read straight after the write would find nothing yet
    // and cost a system call per request.
    void read()
    {
        m_conn->socket.async_wait(tcp::socket::wait_read, [self = shared_from_this()](const asio::error_code &ec) {
            if (ec)
                return self->fail(ec.message());
            asio::error_code rec;
            const std::size_t n = self->m_conn->socket.read_some(asio::buffer(self->m_conn->buffer), rec);
            // Readiness can be reported without data; would_block loops back to waiting.
            if (rec == asio::error::would_block || rec == asio::error::try_again)
                return self->read();
            self->onRead(rec, n);
        });
    }

    void onRead(const asio::error_code &ec, std::size_t n)
    {
        ReplyParser::State state;
        // EOF lets the parser complete a body that runs until close, or fail a reply cut short.
        if (ec == asio::error::eof) {
            state = m_parser->finish();
        } else if (ec) {
            return fail(ec.message());
        } else {
            // Any received bytes mark the reply as started, which rules out the resend in fail.
            m_gotReply = true;
            state = m_parser->feed(m_conn->buffer.data(), n);
        }
        switch (state) {
        case ReplyParser::State::Incomplete:
            return read();
        case ReplyParser::State::Failed:
            return fail(m_parser->error());
        case ReplyParser::State::Complete:
            return complete();
        }
    }

    void complete()
    {
        // Disarm first, so a late timer cannot close the connection once the pool or another
        // exchange owns it.
        disarm();
        ProxyReply reply;
        reply.delivered = true;
        reply.status = m_parser->status();
        reply.headers.reserve(m_parser->headers().size());
        for (auto &[name, value] : m_parser->headers())
            if (isPassedBackHeader(name))
                reply.headers.emplace_back(std::move(name), std::move(value));
        reply.body = std::move(m_parser->body());
        // The connection goes back to the pool, possibly starting a waiting job, before this job's
        // callback runs.
        m_pool->release(std::move(m_conn), m_parser->keepAlive());
        finish(std::move(reply));
    }

    void fail(std::string why)
    {
        disarm();
        asio::error_code ignored;
        m_conn->socket.close(ignored);
        // After a time-out the socket error is only the result of the close, so the time-out text
        // is reported instead.
        if (m_timedOut)
            why = m_timedOut;
        // A kept-open connection can turn out closed by the panel only now; nothing of a reply
        // arrived, so the panel did not answer this request: send it once more on a new one.
        if (m_reused && !m_gotReply && !m_timedOut && !m_retried) {
            m_retried = true;
            m_reused = false;
            // The fresh connection takes over the failed one's slot, so m_open is unchanged. Its
            // new strand is reached by dispatch.
            m_parser.emplace(m_job.request.method == "HEAD");
            m_conn = std::make_unique<Connection>(m_pool->io());
            auto &strand = m_conn->strand;
            asio::dispatch(strand, [self = shared_from_this()] { self->connect(); });
            return;
        }
        // dropped either frees the slot or hands it, with a new connection, to the next waiting
        // job.
        m_conn.reset();
        m_pool->dropped();
        ProxyReply reply;
        reply.error = std::move(why);
        finish(std::move(reply));
    }

    void finish(ProxyReply reply)
    {
        // done is moved out so it can run only once. The exchange's hold on the server request is
        // released before the reply is written.
        auto done = std::move(m_job.done);
        m_job.request.bodyOwner.reset();
        done(std::move(reply));
    }

    std::shared_ptr<ForwardPool> m_pool;
    Job m_job;
    std::unique_ptr<Connection> m_conn;
    bool m_reused;
    bool m_retried = false;
    bool m_gotReply = false;
    const char *m_timedOut = nullptr;
    std::uint64_t m_timerSeq = 0;
    std::string m_head;
    std::optional<ReplyParser> m_parser;
};

} // namespace

void ForwardPool::begin(Job job, std::unique_ptr<Connection> conn, bool reused)
{
    // The Exchange lives only in the shared_ptrs its pending handlers capture.
    std::make_shared<Exchange>(shared_from_this(), std::move(job), std::move(conn), reused)->start();
}

void ForwardPool::submit(Job job)
{
    std::unique_ptr<Connection> conn;
    // Unusable connections are collected here and destroyed after the lock is released, when the
    // function returns.
    std::vector<std::unique_ptr<Connection>> dead;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Idle connections are taken last-in first-out, so the most recently used one is tried
        // first.
        while (!m_idle.empty() && !conn) {
            conn = std::move(m_idle.back());
            m_idle.pop_back();
            if (!conn->stillUsable()) {
                dead.push_back(std::move(conn));
                --m_open;
            }
        }
        if (!conn) {
            // At the limit the job waits; release or dropped starts it when a connection finishes.
            if (m_open >= m_limits.maxConnections) {
                m_waiting.push_back(std::move(job));
                return;
            }
            ++m_open;
            conn = std::make_unique<Connection>(m_io);
        }
    }
    const bool reused = conn->socket.is_open();
    begin(std::move(job), std::move(conn), reused);
}

// A waiting job has priority over parking. It gets this connection if it is reusable, or else a
// fresh one in the same slot.
void ForwardPool::release(std::unique_ptr<Connection> conn, bool reusable)
{
    std::optional<Job> next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_waiting.empty()) {
            next.emplace(std::move(m_waiting.front()));
            m_waiting.pop_front();
        } else if (reusable) {
            conn->idleSince = std::chrono::steady_clock::now();
            m_idle.push_back(std::move(conn));
            return;
        } else {
            --m_open;
        }
    }
    // Returning destroys conn, closing its socket and leaving m_open already decremented.
    if (!next)
        return; // conn closes here
    if (!reusable)
        conn = std::make_unique<Connection>(m_io);
    const bool reused = conn->socket.is_open();
    begin(std::move(*next), std::move(conn), reused);
}

// The failed connection's slot is either freed or passed with a new, unopened connection to the
// oldest waiting job.
void ForwardPool::dropped()
{
    std::optional<Job> next;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waiting.empty()) {
            --m_open;
            return;
        }
        next.emplace(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
    begin(std::move(*next), std::make_unique<Connection>(m_io), false);
}

BoardForwarder::BoardForwarder(asio::io_context &io, Endpoint endpoint, ForwardLimits limits)
    : m_pool(std::make_shared<ForwardPool>(io, std::move(endpoint), limits))
{
}

BoardForwarder::~BoardForwarder() = default;

void BoardForwarder::forward(ProxyRequest request, Done done)
{
    m_pool->submit(Job{std::move(request), std::move(done)});
}

} // namespace web::boardapi
