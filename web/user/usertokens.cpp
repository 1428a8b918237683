/*
 * Maps registered token text to a user name, and each entry expires a fixed lifetime after add by
 * the injected steady clock. Every operation holds one mutex. add, find, take and size purge
 * expired entries first, so find and take never return an expired token.
 */
#include "usertokens.h"

namespace web::user {

RegisteredTokens::RegisteredTokens(std::chrono::seconds lifetime, Clock clock)
    : lifetime_(lifetime), clock_(std::move(clock))
{
}

void RegisteredTokens::add(const std::string &token, const std::string &username)
{
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    purgeLocked(now);
    // Re-adding the same token replaces its name and restarts its lifetime.
    entries_[token] = Entry{username, now + lifetime_};
}

std::optional<std::string> RegisteredTokens::find(const std::string &token)
{
    std::lock_guard lock(mutex_);
    purgeLocked(clock_());
    const auto it = entries_.find(token);
    if (it == entries_.end())
        return std::nullopt;
    return it->second.username;
}

void RegisteredTokens::remove(const std::string &token)
{
    std::lock_guard lock(mutex_);
    entries_.erase(token);
}

std::optional<std::string> RegisteredTokens::take(const std::string &token)
{
    // Lookup and erase happen under one lock, so of two concurrent calls with the same token only
    // one gets the name.
    std::lock_guard lock(mutex_);
    purgeLocked(clock_());
    const auto it = entries_.find(token);
    if (it == entries_.end())
        return std::nullopt;
    std::string name = std::move(it->second.username);
    entries_.erase(it);
    return name;
}

std::size_t RegisteredTokens::size()
{
    std::lock_guard lock(mutex_);
    purgeLocked(clock_());
    return entries_.size();
}

void RegisteredTokens::purgeLocked(std::chrono::steady_clock::time_point now)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The >= removes an entry at exactly its expiry instant.
        if (now >= it->second.expires)
            it = entries_.erase(it);
        else
            ++it;
    }
}

} // namespace web::user
