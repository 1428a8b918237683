#pragma once

#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace web::user {

// "*" matches any run of characters, "{name}" exactly one non-empty path segment; everything else
// is literal and the whole text must match.
bool pathPatternMatch(std::string_view text, std::string_view pattern);
// The whole action must match the regular expression; an invalid expression matches nothing.
bool actionMatch(std::string_view action, std::string_view regex);

struct PolicyLine {
    std::string sub, obj, act;
};
struct RoleLine {
    std::string user, role;
};

struct PolicySet {
    std::vector<PolicyLine> policies;
    std::vector<RoleLine> roles;
};

// CSV of "p, sub, obj, act" and "g, user, role" lines; '#' starts a comment line. Returns an error
// text for a line of another kind or size.
std::optional<std::string> parsePolicyCsv(std::string_view text, PolicySet &out);
std::string formatPolicyCsv(const PolicySet &set);

// Role-based access rules: a request (subject, object, action) is allowed when some policy line's
// subject is the request subject or one of its roles (through role lines, transitively; role line
// names are path patterns), its object pattern matches and its action expression matches.
class AccessStore {
public:
    AccessStore() = default;
    explicit AccessStore(PolicySet set) : set_(std::move(set)) {}

    void replace(PolicySet set);
    PolicySet policySet() const;

    bool enforce(std::string_view sub, std::string_view obj, std::string_view act) const;
    bool hasRole(std::string_view name, std::string_view role) const;
    // Roles named by role lines for this user (not inherited ones).
    std::vector<std::string> rolesForUser(std::string_view user) const;
    // Objects beginning with "MENU_" (prefix removed) of the policy lines of the user's roles.
    std::vector<std::string> menusForUser(std::string_view user) const;
    // Drops the user's role lines; true when any was removed.
    bool removeUser(std::string_view user);

private:
    bool hasRoleLocked(std::string_view name, std::string_view role) const;
    std::vector<std::string> rolesLocked(std::string_view user) const;

    mutable std::shared_mutex mutex_;
    PolicySet set_;
};

} // namespace web::user
