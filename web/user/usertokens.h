#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace web::user {

// Tokens registered for a one-time refresh: token text -> user name, each entry for at most
// `lifetime`. Shared by request tasks; every access holds the lock. Expired entries are dropped
// on every access, which is what a per-entry timer would have done by then.
class RegisteredTokens {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RegisteredTokens(std::chrono::seconds lifetime = std::chrono::seconds(30),
                              Clock clock = &std::chrono::steady_clock::now);

    void add(const std::string &token, const std::string &username);
    // The user name while the entry lives, without removing it.
    std::optional<std::string> find(const std::string &token);
    void remove(const std::string &token);
    // Removes the live entry and returns its user name; nullopt when there is none. Two callers
    // racing for one entry: exactly one gets it.
    std::optional<std::string> take(const std::string &token);
    std::size_t size();

private:
    void purgeLocked(std::chrono::steady_clock::time_point now);

    struct Entry {
        std::string username;
        std::chrono::steady_clock::time_point expires;
    };
    std::chrono::seconds lifetime_;
    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

} // namespace web::user
