/*
 * Reads and writes a CSV policy file made of "p, sub, obj, act" and "g, user, role" lines, and
 * answers permission questions from it. AccessStore keeps one PolicySet behind a shared mutex.
 * replace and removeUser take it exclusively, while the queries take it shared and then call the
 * *Locked helpers, which expect the lock to be held already. Names in g lines and policy objects
 * may be path patterns built from '*' and {name}. Actions are regular expressions. Role
 * inheritance is followed breadth-first up to a fixed depth.
 */
#include "userpolicy.h"

#include <algorithm>
#include <mutex>
#include <regex>
#include <set>

namespace web::user {

namespace {

// Role chains deeper than this are treated as not linked (guards against cycles in the file).
constexpr int kMaxRoleDepth = 10;

// Newlines are not in the set because the caller has already split the text into lines.
std::string_view trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits one CSV line; a field in double quotes may hold commas ("" is a quote).
std::vector<std::string> splitCsv(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            const auto comma = line.find(',', i);
            i = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const auto comma = line.find(',', i);
            const auto end = comma == std::string_view::npos ? line.size() : comma;
            field = std::string(trim(line.substr(i, end - i)));
            i = end;
        }
        out.push_back(std::move(field));
        // "a," ends with an empty last field because the loop runs once more after the comma.
        if (i >= line.size())
            break;
        ++i; // the comma
    }
    return out;
}

// Plain equality is tried first, which skips building a regex for names that match exactly.
bool matchName(std::string_view concrete, std::string_view pattern)
{
    return concrete == pattern || pathPatternMatch(concrete, pattern);
}

} // namespace

bool pathPatternMatch(std::string_view text, std::string_view pattern)
{
    std::string re;
    re.reserve(pattern.size() * 2);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '*') {
            re += ".*";
        } else if (c == '{') {
            const auto close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1 &&
                pattern.substr(i + 1, close - i - 1).find('/') == std::string_view::npos) {
                re += "[^/]+";
                i = close;
            } else {
                re += "\\{";
            }
        } else if (std::string_view("\\^$.|?+()[]{}").find(c) != std::string_view::npos) {
            re += '\\';
            re += c;
        } else {
            re += c;
        }
    }
    return std::regex_match(text.begin(), text.end(), std::regex(re));
}

// The action column is used as a regular expression and must match the whole method.
bool actionMatch(std::string_view action, std::string_view regex)
{
    try {
        return std::regex_match(action.begin(), action.end(), std::regex(regex.begin(), regex.end()));
    } catch (const std::regex_error &) {
        return false; // a broken expression in the file allows nothing
    }
}

// The file is parsed into a local set, so out stays unchanged on error. Line numbers are 1-based
// and include blank lines and comment lines. Field counts must match exactly, so "p, a, b" is
// refused. splitCsv always returns at least one field, which keeps f[0] valid.
std::optional<std::string> parsePolicyCsv(std::string_view text, PolicySet &out)
{
    PolicySet set;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const std::string_view line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#')
            continue;
        const auto f = splitCsv(line);
        if (f[0] == "p" && f.size() == 4) {
            set.policies.push_back({f[1], f[2], f[3]});
        } else if (f[0] == "g" && f.size() == 3) {
            set.roles.push_back({f[1], f[2]});
        } else {
            return "invalid policy line " + std::to_string(lineNo);
        }
    }
    out = std::move(set);
    return std::nullopt;
}

// A value with a comma, a quote or surrounding whitespace is quoted, so that splitCsv reads it
// back unchanged, for example a"b becomes "a""b". The output lists every policy before every role,
// and comments are not kept.
std::string formatPolicyCsv(const PolicySet &set)
{
    const auto field = [](const std::string &v) {
        if (v.find_first_of(",\"") == std::string::npos && trim(v) == v)
            return v;
        std::string q = "\"";
        for (char c : v)
            q += c == '"' ? std::string("\"\"") : std::string(1, c);
        return q + '"';
    };
    std::string out;
    for (const auto &p : set.policies)
        out += "p, " + field(p.sub) + ", " + field(p.obj) + ", " + field(p.act) + "\n";
    for (const auto &g : set.roles)
        out += "g, " + field(g.user) + ", " + field(g.role) + "\n";
    return out;
}

void AccessStore::replace(PolicySet set)
{
    std::unique_lock lock(mutex_);
    set_ = std::move(set);
}

// Returns a copy, so the caller can format or save it without holding the lock.
PolicySet AccessStore::policySet() const
{
    std::shared_lock lock(mutex_);
    return set_;
}

bool AccessStore::enforce(std::string_view sub, std::string_view obj, std::string_view act) const
{
    std::shared_lock lock(mutex_);
    return std::any_of(set_.policies.begin(), set_.policies.end(), [&](const PolicyLine &p) {
        return hasRoleLocked(sub, p.sub) && pathPatternMatch(obj, p.obj) && actionMatch(act, p.act);
    });
}

bool AccessStore::hasRole(std::string_view name, std::string_view role) const
{
    std::shared_lock lock(mutex_);
    return hasRoleLocked(name, role);
}

// Breadth-first search over g lines, where cur is matched against the user column and role against
// the role column. With "g, alice, editor" and "g, editor, root", the search reaches root at the
// second level. seen stops cycles, and chains longer than kMaxRoleDepth levels are not followed.
bool AccessStore::hasRoleLocked(std::string_view name, std::string_view role) const
{
    if (name == role)
        return true;
    std::set<std::string> seen{std::string(name)};
    std::vector<std::string> frontier{std::string(name)};
    for (int depth = 0; depth < kMaxRoleDepth && !frontier.empty(); ++depth) {
        std::vector<std::string> next;
        for (const auto &cur : frontier) {
            for (const auto &g : set_.roles) {
                if (!matchName(cur, g.user))
                    continue;
                if (matchName(role, g.role))
                    return true;
                if (seen.insert(g.role).second)
                    next.push_back(g.role);
            }
        }
        frontier = std::move(next);
    }
    return false;
}

std::vector<std::string> AccessStore::rolesForUser(std::string_view user) const
{
    std::shared_lock lock(mutex_);
    return rolesLocked(user);
}

// Only direct roles are returned, in file order, each listed once.
std::vector<std::string> AccessStore::rolesLocked(std::string_view user) const
{
    std::vector<std::string> out;
    for (const auto &g : set_.roles)
        if (matchName(user, g.user) && std::find(out.begin(), out.end(), g.role) == out.end())
            out.push_back(g.role);
    return out;
}

std::vector<std::string> AccessStore::menusForUser(std::string_view user) const
{
    static constexpr std::string_view kPrefix = "MENU_";
    std::shared_lock lock(mutex_);
    std::vector<std::string> out;
    // A policy counts only when its subject is exactly a direct role, with no pattern matching. A
    // menu granted to two roles is listed twice.
    for (const auto &role : rolesLocked(user))
        for (const auto &p : set_.policies)
            if (p.sub == role && std::string_view(p.obj).substr(0, kPrefix.size()) == kPrefix)
                out.push_back(p.obj.substr(kPrefix.size()));
    return out;
}

// Removes only the g lines whose user text equals user exactly, leaving patterns and p lines
// alone. The change stays in memory until savePolicy writes it.
bool AccessStore::removeUser(std::string_view user)
{
    std::unique_lock lock(mutex_);
    const auto before = set_.roles.size();
    set_.roles.erase(std::remove_if(set_.roles.begin(), set_.roles.end(),
                                    [&](const RoleLine &g) { return g.user == user; }),
                     set_.roles.end());
    return set_.roles.size() != before;
}

} // namespace web::user
