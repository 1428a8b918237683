#pragma once

#include <functional>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace web::user {

// One account: the password is the lower-case hex SHA-256 of the password text, no salt.
struct UserInfo {
    std::string Username;
    std::string Password;
};

inline constexpr std::string_view kUserNotFound = "UserNotFound";
inline constexpr std::string_view kUserAlreadyExists = "UserAlreadyExists";

// Store file codec: JSON (2-space indent, sorted keys) -> PKCS#7 -> AES-128-CBC (key = IV) ->
// standard Base64 without a line break. Files written by the older service decode here and back.
std::string encodeStoreFile(const std::map<std::string, UserInfo> &users, std::string_view key16);
// nullopt for anything that is not such a file (bad Base64, length, padding, JSON shape).
std::optional<std::map<std::string, UserInfo>> decodeStoreFile(std::string_view fileText,
                                                               std::string_view key16);

std::string passwordHash(std::string_view password);

// The process's account store. Every change rewrites the whole file under the write lock.
class StorageST {
public:
    // Writes `data` to `path` with `mode` atomically; returns an error text, empty on success.
    using FileWriter =
        std::function<std::string(const std::string &path, const std::string &data, unsigned mode)>;
    // Told about failing steps ("WriteFile") for the log; never given secrets.
    using ErrorSink = std::function<void(std::string_view call, std::string_view err)>;

    StorageST(std::string path, std::string key16, FileWriter writer, ErrorSink onError = {});

    // Result of reading the file at start-up.
    enum class LoadResult { Loaded, Created, ReadFailed, Unreadable, WriteFailed };
    // Reads the file if it exists (a broken file is left as it is); otherwise writes the empty store.
    LoadResult load();

    std::optional<UserInfo> GetUserInfo(const std::string &name) const;
    // Each returns an error text, empty on success.
    std::string UserAdd(const std::string &key, const UserInfo &info);
    std::string UserEdit(const std::string &key, const UserInfo &info);
    std::string UserDelete(const std::string &key);
    // Adds "root" and "admin" with the given password texts where they are missing.
    void initAdmin(std::string_view rootPassword, std::string_view adminPassword);

    std::map<std::string, UserInfo> snapshot() const;
    const std::string &path() const { return path_; }

private:
    std::string SaveDisk(); // write lock held by the caller

    std::string path_;
    std::string key_;
    FileWriter writer_;
    ErrorSink onError_;
    mutable std::shared_mutex mutex_;
    std::map<std::string, UserInfo> Users_;
};

} // namespace web::user
