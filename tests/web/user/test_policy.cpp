// Access rules: path patterns, action expressions, role inheritance, the policy file.
#include "userpolicy.h"

#include <gtest/gtest.h>

using namespace web::user;

namespace {

// gtest evaluates the streamed message only on failure, so *err is dereferenced only when parsing
// returned an error.
AccessStore storeFrom(const std::string &csv)
{
    PolicySet set;
    const auto err = parsePolicyCsv(csv, set);
    EXPECT_FALSE(err) << *err;
    return AccessStore(std::move(set));
}

} // namespace

TEST(PolicyMatch, PathPatterns)
{
    const struct {
        const char *text, *pattern;
        bool match;
    } cases[] = {
        {"/board/GetVersion", "/board/GetVersion", true},
        {"/board/GetVersion", "/board/*", true},
        {"/board/camera_manage/camallocate", "/board/*", true},
        {"/board", "/board/*", false},
        {"/boardx/a", "/board/*", false},
        {"/user/alice/menu", "/user/{name}/menu", true},
        {"/user/a/b/menu", "/user/{name}/menu", false},
        {"/user//menu", "/user/{name}/menu", false},
        {"/a.b", "/a.b", true},
        {"/axb", "/a.b", false},             // '.' is literal
        {"/a(b)", "/a(b)", true},            // so are other expression characters
        {"/board/GetVersionX", "/board/GetVersion", false},
        {"anything at all", "*", true},
        {"/x/{name}", "/x/\\{name}", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathPatternMatch(c.text, c.pattern), c.match) << c.text << " ~ " << c.pattern;
}

TEST(PolicyMatch, ActionExpressions)
{
    // actionMatch treats the action as an expression that must match the whole string; an invalid
    // expression matches nothing.
    EXPECT_TRUE(actionMatch("GET", "GET"));
    EXPECT_TRUE(actionMatch("POST", "(GET)|(POST)"));
    EXPECT_TRUE(actionMatch("DELETE", ".*"));
    EXPECT_FALSE(actionMatch("GET", "POST"));
    EXPECT_FALSE(actionMatch("GETX", "GET")) << "the whole action must match";
    EXPECT_FALSE(actionMatch("GET", "G")) << "the whole action must match";
    EXPECT_FALSE(actionMatch("GET", "(")) << "a broken expression allows nothing";
}

// Rows are "p, subject, object, action" and "g, user, role". Roles chain through further g lines,
// the user field of a g line may be a path pattern, and a role cycle must still end with a
// refusal.
TEST(PolicyMatch, RequestsAgainstPolicyLines)
{
    const struct {
        const char *name;
        const char *sub, *obj, *act;
        const char *csv;
        bool allowed;
    } cases[] = {
        {"direct subject", "alice", "/board/GetVersion", "GET", "p, alice, /board/*, GET\n", true},
        {"wrong action", "alice", "/board/GetVersion", "POST", "p, alice, /board/*, GET\n", false},
        {"action alternatives", "alice", "/board/x", "POST", "p, alice, /board/*, GET|POST\n", true},
        {"other object", "alice", "/selfupgrade", "POST", "p, alice, /board/*, .*\n", false},
        {"through a role", "bob", "/board/network_settings", "POST",
         "p, operator, /board/network_settings, POST\ng, bob, operator\n", true},
        {"role of a role", "carol", "/board/a", "GET",
         "p, admins, /board/*, GET\ng, carol, staff\ng, staff, admins\n", true},
        {"role of someone else", "dave", "/board/a", "GET",
         "p, operator, /board/*, GET\ng, bob, operator\n", false},
        {"role line with a pattern", "/users/eve", "/board/a", "GET",
         "p, viewer, /board/*, GET\ng, /users/*, viewer\n", true},
        {"segment parameter", "alice", "/board/cams/3", "GET", "p, alice, /board/cams/{id}, GET\n", true},
        {"second line allows", "alice", "/b", "GET", "p, alice, /a, GET\np, alice, /b, GET\n", true},
        {"role cycle terminates", "x", "/a", "GET", "p, z, /a, GET\ng, x, y\ng, y, x\n", false},
        {"empty policy", "root", "/a", "GET", "", false},
        {"comments and blanks", "alice", "/a", "GET", "# rules\n\np, alice, /a, GET\n", true},
    };
    // Each case gets its own store, so no lines carry over between cases.
    for (const auto &c : cases) {
        const AccessStore store = storeFrom(c.csv);
        EXPECT_EQ(store.enforce(c.sub, c.obj, c.act), c.allowed) << c.name;
    }
}

TEST(PolicyFile, ParseErrorsAndRoundTrip)
{
    PolicySet set;
    // An unknown line kind, too few fields or too many fields must each return an error.
    for (const char *bad : {"x, a, b, c\n", "p, a, b\n", "g, a\n", "p, a, b, c, d\n"})
        EXPECT_TRUE(parsePolicyCsv(bad, set)) << bad;

    // A quoted field containing a comma, a CRLF ending and fields without spaces are all accepted.
    // The reused set ends up holding only this file's single policy.
    ASSERT_FALSE(parsePolicyCsv("p, \"a, b\", /x, GET\r\ng,u1,r1\n", set));
    ASSERT_EQ(set.policies.size(), 1u);
    EXPECT_EQ(set.policies[0].sub, "a, b");
    EXPECT_EQ(set.roles[0].user, "u1");
    PolicySet again;
    // Formatting, parsing and formatting again must give identical text.
    ASSERT_FALSE(parsePolicyCsv(formatPolicyCsv(set), again));
    EXPECT_EQ(formatPolicyCsv(again), formatPolicyCsv(set));
}

TEST(PolicyStore, RolesMenusAndRemoval)
{
    AccessStore store = storeFrom("p, ops, MENU_camera, GET\n"
                                  "p, ops, MENU_network, GET\n"
                                  "p, ops, /board/*, GET\n"
                                  "p, view, MENU_version, GET\n"
                                  "g, bob, ops\n"
                                  "g, bob, view\n"
                                  "g, ann, root\n");
    // Roles come back in g-line order. Menus are the MENU_ objects of those roles with the prefix
    // removed.
    EXPECT_EQ(store.rolesForUser("bob"), (std::vector<std::string>{"ops", "view"}));
    EXPECT_EQ(store.menusForUser("bob"), (std::vector<std::string>{"camera", "network", "version"}));
    EXPECT_TRUE(store.menusForUser("nobody").empty());
    EXPECT_TRUE(store.hasRole("ann", "root"));

    // True when the user had role lines and they were dropped; false once none remain. Other
    // users' roles stay.
    EXPECT_TRUE(store.removeUser("bob"));
    EXPECT_FALSE(store.removeUser("bob"));
    EXPECT_TRUE(store.rolesForUser("bob").empty());
    EXPECT_TRUE(store.hasRole("ann", "root"));
}
