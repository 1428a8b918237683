// Bearer tokens: claims, HS256 signature, the algorithm pin, time checks; the refresh table.
#include "usertoken.h"
#include "usertokens.h"
#include "usercrypto.h"

#include "handmadetoken.h"

#include <gtest/gtest.h>
#include <jwt/jwt.hpp>
#include <nlohmann/json.hpp>

using namespace web::user;
using nlohmann::json;

namespace {

// Fixed time in Unix seconds that is passed to verifyToken, so every time check in these tests is
// independent of the wall clock.
constexpr std::int64_t kNow = 1'800'000'000;
const std::string kKey = "Ab3dE6gH9jK2";

using testutil::handMade;
using testutil::seg;

json hs256() { return {{"alg", "HS256"}, {"typ", "JWT"}}; }
// The defaults make a token valid at kNow: exp is 100 s later, and nbf and iat are 10 s earlier.
// Each refused case overrides one of them to cross a single boundary, e.g. payload(kNow) puts exp
// exactly at kNow.
json payload(std::int64_t exp = kNow + 100, std::int64_t nbf = kNow - 10, std::int64_t iat = kNow - 10)
{
    return {{"username", "admin"}, {"exp", exp}, {"nbf", nbf}, {"iat", iat}};
}

} // namespace

TEST(Token, IssuedTokenCarriesClaimsAndVerifies)
{
    // claimsFor stamps iat and nbf with the given time and exp 168 hours later, which is 168 *
    // 3600 = 604800 s, as the decoded body below confirms.
    const std::string token = signToken(claimsFor("admin", kNow), kKey);
    const auto claims = verifyToken(token, kKey, kNow);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->Username, "admin");
    EXPECT_EQ(claims->IssuedAt, kNow);
    EXPECT_EQ(claims->NotBefore, kNow);
    EXPECT_EQ(claims->ExpiresAt, kNow + 168 * 3600);

    // The first and last dots bound the header and payload segments. Decoding them pins the exact
    // JSON fields, so another reader sees no extra or renamed claims.
    const auto dot = token.find('.');
    const auto header = json::parse(*crypto::base64UrlDecode(token.substr(0, dot)));
    EXPECT_EQ(header, hs256());
    const auto body = json::parse(*crypto::base64UrlDecode(token.substr(dot + 1, token.rfind('.') - dot - 1)));
    EXPECT_EQ(body, json({{"username", "admin"}, {"exp", kNow + 604800}, {"nbf", kNow}, {"iat", kNow}}));

    // exp is exclusive. The token passes at kNow + 604799 but is refused at exactly kNow + 604800.
    EXPECT_TRUE(verifyToken(token, kKey, kNow + 604799));
    EXPECT_FALSE(verifyToken(token, kKey, kNow + 604800));
}

// An independent JWT implementation accepts ours and we accept its HS256 tokens.
TEST(Token, InteroperatesWithAnotherImplementation)
{
    // This uses the real clock because the other library checks exp and nbf against its own
    // current time, not kNow.
    const std::string ours = signToken(claimsFor("root", unixNow()), kKey);
    std::error_code ec;
    auto decoded = jwt::decode(ours, jwt::params::algorithms({"HS256"}), ec, jwt::params::secret(kKey),
                               jwt::params::verify(true));
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(decoded.payload().get_claim_value<std::string>("username"), "root");

    jwt::jwt_object theirs{jwt::params::algorithm("HS256"), jwt::params::secret(kKey),
                           jwt::params::payload({{"username", "admin"}})};
    theirs.add_claim("exp", kNow + 60).add_claim("iat", kNow).add_claim("nbf", kNow);
    const auto claims = verifyToken(theirs.signature(), kKey, kNow);
    ASSERT_TRUE(claims);
    EXPECT_EQ(claims->Username, "admin");
    // The same foreign token under a different key must fail, which shows the signature is really
    // checked rather than only parsed.
    EXPECT_FALSE(verifyToken(theirs.signature(), "another-key1", kNow));
}

TEST(Token, RefusedTokens)
{
    // handMade signs any header and payload with HS256 under the given key, so each case below
    // differs from this accepted token in just one respect.
    const std::string good = handMade(hs256(), payload(), kKey);
    ASSERT_TRUE(verifyToken(good, kKey, kNow));
    const std::string unsignedInput = seg({{"alg", "none"}, {"typ", "JWT"}}) + "." + seg(payload());
    std::string tampered = good;
    // Only the payload segment is swapped. The original header and signature stay, so the
    // signature no longer covers the body.
    tampered.replace(good.find('.') + 1, good.rfind('.') - good.find('.') - 1,
                     seg({{"username", "root"}, {"exp", kNow + 100}}));

    const struct {
        const char *name;
        std::string token;
    } cases[] = {
        {"other key", handMade(hs256(), payload(), "OtherKey1234")},
        {"expired", handMade(hs256(), payload(kNow), kKey)},
        {"not yet valid", handMade(hs256(), payload(kNow + 100, kNow + 1), kKey)},
        {"issued in the future", handMade(hs256(), payload(kNow + 100, kNow, kNow + 5), kKey)},
        {"alg none, no signature", unsignedInput + "."},
        {"alg none, with a valid HMAC", handMade({{"alg", "none"}}, payload(), kKey)},
        {"alg HS512 header", handMade({{"alg", "HS512"}, {"typ", "JWT"}}, payload(), kKey)},
        {"alg lower case", handMade({{"alg", "hs256"}}, payload(), kKey)},
        {"alg missing", handMade({{"typ", "JWT"}}, payload(), kKey)},
        {"payload changed", tampered},
        {"Bearer prefix", "Bearer " + good},
        {"padded signature", good + "="},
        {"two segments", good.substr(0, good.rfind('.'))},
        {"four segments", good + ".x"},
        {"exp as text", handMade(hs256(), {{"username", "a"}, {"exp", "9999999999"}}, kKey)},
        {"username not text", handMade(hs256(), {{"username", 7}, {"exp", kNow + 100}}, kKey)},
        {"payload not an object", handMade(hs256(), json::array({1}), kKey)},
        {"empty", ""},
        {"garbage", "a.b.c"},
    };
    // Each case carries its name into the failure message, so a single accepted token is easy to
    // identify.
    for (const auto &c : cases)
        EXPECT_FALSE(verifyToken(c.token, kKey, kNow)) << c.name;
    // A correct token must not verify under an empty key.
    EXPECT_FALSE(verifyToken(good, "", kNow)) << "empty key";
}

TEST(RegisteredTokens, EntryLivesThirtySecondsAndRefreshesOnce)
{
    // The table reads time through the injected lambda over this local, so advancing now moves the
    // table's clock without sleeping.
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    RegisteredTokens table(std::chrono::seconds(30), [&now] { return now; });
    table.add("t1", "admin");
    table.add("t2", "root");

    now += std::chrono::seconds(29);
    EXPECT_EQ(table.find("t1"), "admin");
    EXPECT_EQ(table.take("t1"), "admin");
    // take removes the entry it returns, so a second take of the same token finds nothing.
    EXPECT_FALSE(table.take("t1")) << "a registration refreshes once";

    // The lifetime ends at exactly 30 s: at 29 s t1 was found, at 30 s t2 is gone, and size no
    // longer counts the expired entry.
    now += std::chrono::seconds(1); // 30 s after registering
    EXPECT_FALSE(table.find("t2"));
    EXPECT_EQ(table.size(), 0u);

    // Adding a token again after it was taken stamps a fresh 30 s period, so it can be taken 10 s
    // later.
    table.add("t1", "admin"); // registering again starts a new period
    now += std::chrono::seconds(10);
    EXPECT_EQ(table.take("t1"), "admin");
}
