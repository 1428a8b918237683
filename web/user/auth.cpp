/*
 * Holds the process-wide login state: the user store, the token-signing key and the path of the
 * last loaded policy file, all in one mutex-guarded State, plus the access store, the
 * registered-token table and the access-control switch. Start-up runs initAccessControl before
 * initUserStore. The first makes sure the policy file exists, loads it and sets the key. Each
 * request goes through checkToken, which verifies the token with the current key and clock, and
 * then through enforce, which lets root through and checks each of the user's roles against the
 * access store. savePolicy writes the access store back to the remembered path.
 */
#include "auth.h"

#include "userservice.h"
#include "usercrypto.h"

#include "config.h"
#include "fileutil.h"
#include "log.h"
#include "settings.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace web::user {

namespace {

// Length of the random key made at each non-development start.
constexpr std::size_t kTokenKeyLength = 12;
constexpr mode_t kPolicyFileMode = 0666;

// The mutex only covers swapping and reading these members. userStore() hands out a raw pointer,
// and that object is destroyed when a later setUserStore replaces it.
struct State {
    std::mutex mutex; // guards the pointers and texts below, not the objects' own state
    std::unique_ptr<StorageST> store;
    std::string tokenKey;
    std::string policyPath;
};

// A function-local static is built on first use, so no other file's static initialisation can run
// before it.
State &state()
{
    static State s;
    return s;
}

// Starts off, and while it is off enforce() lets every authenticated caller through.
std::atomic<bool> gAccessControl{false};

// Turns writeFileAtomic's bool result into the "empty string means success" form used by
// savePolicy and the user store. A failure that comes with no text still returns "write failed",
// so callers can simply test empty().
std::string atomicWriter(const std::string &path, const std::string &data, unsigned mode)
{
    std::string err;
    if (!web::writeFileAtomic(path, data, static_cast<mode_t>(mode), err))
        return err.empty() ? std::string("write failed") : err;
    return {};
}

} // namespace

StorageST *userStore()
{
    std::lock_guard lock(state().mutex);
    return state().store.get();
}

void setUserStore(std::unique_ptr<StorageST> store)
{
    std::lock_guard lock(state().mutex);
    state().store = std::move(store);
}

AccessStore &accessStore()
{
    static AccessStore store;
    return store;
}

// The file is parsed into a local set first. A read or parse error therefore leaves the current
// policies and the remembered path as they were, and the path is stored only after a successful
// replace.
std::string loadPolicyFile(const std::string &path)
{
    const auto text = web::readWholeFile(path);
    if (!text)
        return "cannot read " + path;
    PolicySet set;
    if (auto err = parsePolicyCsv(*text, set))
        return *err;
    accessStore().replace(std::move(set));
    std::lock_guard lock(state().mutex);
    state().policyPath = path;
    return {};
}

// The path is copied under the lock and the file is written outside it, so a slow write does not
// hold up tokenKey(). Until some load has succeeded the path is empty and nothing is written.
std::string savePolicy()
{
    std::string path;
    {
        std::lock_guard lock(state().mutex);
        path = state().policyPath;
    }
    if (path.empty())
        return "policy file not loaded";
    return atomicWriter(path, formatPolicyCsv(accessStore().policySet()), kPolicyFileMode);
}

std::string tokenKey()
{
    std::lock_guard lock(state().mutex);
    return state().tokenKey;
}

void setTokenKey(std::string key)
{
    std::lock_guard lock(state().mutex);
    state().tokenKey = std::move(key);
}

// Signs with the key current at this call, while checkToken verifies with the key current at its
// own call.
std::string issueToken(const std::string &username)
{
    return signToken(claimsFor(username, unixNow()), tokenKey());
}

RegisteredTokens &registeredTokens()
{
    static RegisteredTokens table;
    return table;
}

// The open only makes sure the file exists, so that loadPolicyFile can read it. A newly created
// file is empty and parses to no policies or roles.
void initAccessControl(const web::WebSettings &settings, bool dev)
{
    const std::string path = web::JoinOpsPath("ce", "policy.csv");
    // O_CREAT without O_TRUNC: an existing policy is kept as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kPolicyFileMode);
    if (fd < 0)
        web::logFatal("OpenFile", {{"err", std::strerror(errno)}});
    ::close(fd);
    if (const auto err = loadPolicyFile(path); !err.empty())
        web::logFatal("load file failed", {{"err", err}});

    // Development mode takes the fixed key from settings, so the key stays the same across starts.
    // An empty key there stops start-up.
    if (dev) {
        if (settings.devTokenKey.empty())
            web::logFatal("empty development token key", {{"call", "devTokenKey"}});
        setTokenKey(settings.devTokenKey);
    } else {
        // A fresh key per start: a restart invalidates every token issued before it.
        setTokenKey(crypto::randomFrom(crypto::kAlnum, kTokenKeyLength));
    }
}

void initUserStore(const web::WebSettings &settings)
{
    // The key has to be 16 bytes because the AES-128 helpers in usercrypto refuse any other
    // length.
    if (settings.storeKey.size() != 16)
        web::logFatal("store key must be 16 bytes", {{"call", "storeKey"}});
    auto store = std::make_unique<StorageST>(
        web::config().workDir + "/user.txt", settings.storeKey, &atomicWriter,
        [](std::string_view call, std::string_view err) {
            web::logError("user store", {{"call", call}, {"err", err}});
        });
    // Loaded, Created and WriteFailed let start-up carry on, while ReadFailed and Unreadable go to
    // a fatal log entry.
    switch (store->load()) {
    case StorageST::LoadResult::Loaded:
    case StorageST::LoadResult::Created:
        break;
    case StorageST::LoadResult::ReadFailed:
        web::logFatal("user store", {{"call", "ReadFile"}});
    case StorageST::LoadResult::Unreadable:
        web::logFatal("user store", {{"call", "Unmarshal"}, {"err", "user.txt is not a valid store"}});
    case StorageST::LoadResult::WriteFailed:
        // Logged by the store; the service still runs on the in-memory accounts.
        break;
    }
    // An empty initial password would let anybody in; settings always carry one, so this only
    // guards against a hand-edited settings file.
    if (settings.rootPassword.empty() || settings.adminPassword.empty())
        web::logError("empty initial password in settings", {{"call", "initAdmin"}});
    else
        store->initAdmin(settings.rootPassword, settings.adminPassword);
    // The store is published only after load and initAdmin. Until then userStore() returns null.
    setUserStore(std::move(store));
}

void initUsers(const web::WebSettings &settings, bool dev)
{
    initAccessControl(settings, dev);
    initUserStore(settings);
}

// An empty header or an unset key is refused without calling verifyToken. Before initAccessControl
// has run, every token is therefore refused.
std::optional<MyCustomClaims> checkToken(std::string_view authorizationHeaderValue)
{
    if (authorizationHeaderValue.empty())
        return std::nullopt;
    const std::string key = tokenKey();
    if (key.empty())
        return std::nullopt;
    return verifyToken(authorizationHeaderValue, key, unixNow());
}

// Both nullopt and "" give kMissingJwt. Any other value, for example "Bearer x", gives
// kInvalidJwt.
std::string_view tokenFailureMessage(std::optional<std::string_view> authorizationHeaderValue)
{
    return (!authorizationHeaderValue || authorizationHeaderValue->empty()) ? kMissingJwt
                                                                            : kInvalidJwt;
}

// Only direct roles are looked at. rolesForUser returns the g lines that match the user, so with
// alice→editor and editor→root, alice is not root here.
bool IsRoot(std::string_view username)
{
    if (username == "root")
        return true;
    for (const auto &role : accessStore().rolesForUser(username))
        if (role == "root")
            return true;
    return false;
}

// Root skips the policies. For everyone else each direct role is checked on its own by
// AccessStore::enforce, which follows role chains from that role, and the first grant wins.
bool enforce(const MyCustomClaims &claims, std::string_view path, std::string_view method)
{
    if (!accessControlEnabled())
        return true;
    if (IsRoot(claims.Username))
        return true;
    for (const auto &role : accessStore().rolesForUser(claims.Username))
        if (accessStore().enforce(role, path, method))
            return true;
    return false;
}

// The flag is atomic, so tests can switch it while requests are being handled.
bool accessControlEnabled() { return gAccessControl.load(); }
void setAccessControlEnabled(bool on) { gAccessControl.store(on); }

} // namespace web::user
