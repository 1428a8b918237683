/*
 * Keeps the user accounts in memory behind a shared mutex and mirrors every change to an encrypted
 * file. encodeStoreFile turns the map into indented JSON, encrypts it with the 16-byte key and
 * Base64-encodes it; decodeStoreFile undoes those steps and checks the JSON shape. load reads the
 * file at start-up or creates it when absent. UserAdd, UserEdit and UserDelete change the map
 * under the write lock and then call SaveDisk, which hands the whole encoded file to the injected
 * writer. Readers take the shared lock and return copies.
 */
#include "userstore.h"

#include "usercrypto.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace web::user {

namespace {

// Permission bits passed to the writer on each rewrite: owner read and write, group and others
// read.
constexpr unsigned kStoreFileMode = 0644;

// Field as the older service read it: absent or null is the empty text, anything else but a
// string is a malformed file.
bool readStringField(const nlohmann::json &obj, const char *key, std::string &out)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

std::string passwordHash(std::string_view password) { return crypto::sha256Hex(password); }

std::string encodeStoreFile(const std::map<std::string, UserInfo> &users, std::string_view key16)
{
    nlohmann::json root = nlohmann::json::object();
    // An empty map writes {} with no "users" key. decodeStoreFile reads a missing or null "users"
    // back as the empty map, so both forms round-trip.
    if (!users.empty()) {
        nlohmann::json map = nlohmann::json::object();
        for (const auto &[name, info] : users)
            map[name] = {{"password", info.Password}, {"username", info.Username}};
        root["users"] = std::move(map);
    }
    // Invalid UTF-8 in a name (form fields) is replaced rather than failing the whole write.
    const std::string text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // An encryption failure throws instead of returning text; SaveDisk catches it and reports it
    // as the write error.
    const auto cipher = crypto::aes128CbcEncrypt(key16, text);
    if (!cipher)
        throw std::runtime_error("store encryption failed");
    return crypto::base64Encode(*cipher);
}

std::optional<std::map<std::string, UserInfo>> decodeStoreFile(std::string_view fileText,
                                                               std::string_view key16)
{
    const auto cipher = crypto::base64Decode(fileText);
    if (!cipher)
        return std::nullopt;
    const auto plain = crypto::aes128CbcDecrypt(key16, *cipher);
    if (!plain)
        return std::nullopt;
    // Parsing without exceptions turns any JSON error into a discarded value, and so into nullopt.
    const auto doc = nlohmann::json::parse(*plain, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    std::map<std::string, UserInfo> users;
    const auto it = doc.find("users");
    if (it == doc.end() || it->is_null())
        return users;
    if (!it->is_object())
        return std::nullopt;
    for (const auto &[name, rec] : it->items()) {
        // A null record is kept as an account with empty Username and Password rather than
        // rejecting the file. Any other non-object record, or a non-string field, rejects the
        // whole file.
        if (rec.is_null()) {
            users[name] = UserInfo{};
            continue;
        }
        if (!rec.is_object())
            return std::nullopt;
        UserInfo info;
        if (!readStringField(rec, "username", info.Username) ||
            !readStringField(rec, "password", info.Password))
            return std::nullopt;
        users[name] = std::move(info);
    }
    return users;
}

StorageST::StorageST(std::string path, std::string key16, FileWriter writer, ErrorSink onError)
    : path_(std::move(path)), key_(std::move(key16)), writer_(std::move(writer)),
      onError_(std::move(onError))
{
}

StorageST::LoadResult StorageST::load()
{
    std::unique_lock lock(mutex_);
    struct stat st {};
    // Only a file that does not exist is created. Any other stat failure falls through to the
    // open, so an unreadable file is reported and left unwritten.
    if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) {
        // Cleared first so the new file holds the empty store; the result tells whether that write
        // worked.
        Users_.clear();
        return SaveDisk().empty() ? LoadResult::Created : LoadResult::WriteFailed;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in.is_open()) {
        if (onError_)
            onError_("ReadFile", std::string("cannot open: ") + std::strerror(errno));
        return LoadResult::ReadFailed;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (onError_)
            onError_("ReadFile", "read error");
        return LoadResult::ReadFailed;
    }
    // A file that fails to decode leaves Users_ unchanged.
    auto users = decodeStoreFile(text.str(), key_);
    if (!users)
        return LoadResult::Unreadable;
    Users_ = std::move(*users);
    return LoadResult::Loaded;
}

std::optional<UserInfo> StorageST::GetUserInfo(const std::string &name) const
{
    std::shared_lock lock(mutex_);
    const auto it = Users_.find(name);
    if (it == Users_.end())
        return std::nullopt;
    return it->second;
}

std::string StorageST::UserAdd(const std::string &key, const UserInfo &info)
{
    std::unique_lock lock(mutex_);
    // Adds never overwrite: an existing key returns kUserAlreadyExists without touching the file.
    if (Users_.count(key))
        return std::string(kUserAlreadyExists);
    Users_[key] = info;
    // The map keeps the change even when SaveDisk fails, so memory and file can differ until the
    // next successful save.
    return SaveDisk();
}

std::string StorageST::UserEdit(const std::string &key, const UserInfo &info)
{
    std::unique_lock lock(mutex_);
    const auto it = Users_.find(key);
    if (it == Users_.end())
        return std::string(kUserNotFound);
    it->second = info;
    return SaveDisk();
}

std::string StorageST::UserDelete(const std::string &key)
{
    std::unique_lock lock(mutex_);
    if (Users_.erase(key) == 0)
        return std::string(kUserNotFound);
    return SaveDisk();
}

void StorageST::initAdmin(std::string_view rootPassword, std::string_view adminPassword)
{
    // An existing account keeps its stored hash; "already exists" is the expected answer then.
    UserAdd("root", UserInfo{"root", passwordHash(rootPassword)});
    UserAdd("admin", UserInfo{"admin", passwordHash(adminPassword)});
}

std::map<std::string, UserInfo> StorageST::snapshot() const
{
    std::shared_lock lock(mutex_);
    return Users_;
}

std::string StorageST::SaveDisk()
{
    // A non-empty writer result and a thrown exception both end up as the returned error text and
    // one onError_ call.
    std::string err;
    try {
        err = writer_(path_, encodeStoreFile(Users_, key_), kStoreFileMode);
    } catch (const std::exception &e) {
        err = e.what();
    }
    if (!err.empty() && onError_)
        onError_("WriteFile", err);
    return err;
}

} // namespace web::user
