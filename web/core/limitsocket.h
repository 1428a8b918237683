#pragma once
// Internal to the core: the server's TCP socket. It follows the request heads on the connection
// and answers a declared body over the limit with 413 itself, before the body is read; then it
// reads and drops what the client still sends (so the answer is not lost to a reset) and reports
// the end of the connection to the server.

#include "bodylimit.h"
#include "log.h"

#include <asio.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

namespace web {

std::string tooLargeReply();

class BodyLimitSocket : public asio::ip::tcp::socket {
public:
    using Base = asio::ip::tcp::socket;
    static constexpr std::uint64_t kDrainLimit = 256ull * 1024 * 1024;

    explicit BodyLimitSocket(asio::io_context& ctx) : Base(ctx), state_(std::make_shared<State>()) {}
    // The server's acceptor reuses a moved-from socket for the next connection: it gets a fresh scanner.
    BodyLimitSocket(BodyLimitSocket&& other)
        : Base(std::move(other)), state_(std::exchange(other.state_, std::make_shared<State>()))
    {
    }
    BodyLimitSocket& operator=(BodyLimitSocket&& other)
    {
        Base::operator=(std::move(other));
        state_ = std::exchange(other.state_, std::make_shared<State>());
        return *this;
    }

    static void setLimit(std::uint64_t limit) { limit_() = limit; }

    template <typename Buffer, typename Handler>
    void async_read_some(const Buffer& buffer, Handler&& handler)
    {
        auto executor = asio::get_associated_executor(handler, get_executor());
        const asio::mutable_buffer buf(buffer);
        Base::async_read_some(buf, asio::bind_executor(executor, [this, st = state_, buf, executor,
                                                                  h = std::forward<Handler>(handler)](
                                                                     const asio::error_code& ec, std::size_t n) mutable {
            if (!ec && st->scanner.active() &&
                st->scanner.feed(static_cast<const char*>(buf.data()), n) == RequestHeadScanner::Verdict::TooLarge) {
                refuse(std::move(h), executor);
                return;
            }
            h(ec, n);
        }));
    }

private:
    struct State {
        RequestHeadScanner scanner{limit_()};
        std::string reply;
        std::array<char, 16 * 1024> sink{};
        std::uint64_t drained = 0;
    };

    static std::uint64_t& limit_()
    {
        static std::uint64_t limit = 50ull * 1024 * 1024;
        return limit;
    }

    template <typename Handler, typename Executor>
    void refuse(Handler h, Executor executor)
    {
        auto st = state_;
        logInfo(st->scanner.target(), {{"Method", st->scanner.method()}, {"Status", 413}});
        st->reply = tooLargeReply();
        asio::async_write(static_cast<Base&>(*this), asio::buffer(st->reply),
                          asio::bind_executor(executor, [this, st, executor, h = std::move(h)](const asio::error_code&,
                                                                                               std::size_t) mutable {
                              asio::error_code ignored;
                              Base::shutdown(Base::shutdown_send, ignored);
                              drain(std::move(h), executor);
                          }));
    }

    template <typename Handler, typename Executor>
    void drain(Handler h, Executor executor)
    {
        auto st = state_;
        Base::async_read_some(asio::buffer(st->sink),
                              asio::bind_executor(executor, [this, st, executor, h = std::move(h)](
                                                                const asio::error_code& ec, std::size_t n) mutable {
                                  st->drained += n;
                                  if (!ec && st->drained < kDrainLimit) {
                                      drain(std::move(h), executor);
                                      return;
                                  }
                                  // The server sees the client's end and closes the connection.
                                  h(asio::error::make_error_code(asio::error::eof), 0);
                              }));
    }

    std::shared_ptr<State> state_;
};

} // namespace web
