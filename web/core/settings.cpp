/*
 * Loads the settings file into a WebSettings, filling keys that are absent or null with fixed
 * defaults or freshly drawn random values, then checks the form of every value. When any key was
 * filled, the completed JSON is written back atomically with mode 0600; when none was, only the
 * file's permissions are tightened. The result is then published through setSettings, and
 * settings() reads it from a mutex-guarded process-wide copy.
 */
#include "settings.h"

#include "random.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <mutex>

namespace web {
namespace {

std::mutex g_mutex;
WebSettings g_settings;

// True only when every byte lies in 0x20..0x7e, so tabs, newlines and UTF-8 bytes fail; an empty
// string passes, and callers check length separately.
bool isPrintableAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// Reads key into out; returns false when the key is absent.
bool readKey(const nlohmann::json& j, const char* key, std::string& out)
{
    const auto it = j.find(key);
    // A key set to null counts as absent, so it gets its default and the file is rewritten with
    // that value in its place.
    if (it == j.end() || it->is_null())
        return false;
    if (!it->is_string())
        throw SettingsError(std::string(kSettingsFileName) + ": \"" + key + "\" must be a string");
    out = it->get<std::string>();
    return true;
}

void requireLength(const std::string& value, std::size_t length, const char* key)
{
    // The size is counted in bytes, so a value of the right character count that uses non-ASCII
    // letters still fails; e.g. "abc" for storeKey throws "... must be 16 printable ASCII
    // characters".
    if (value.size() != length || !isPrintableAscii(value))
        throw SettingsError(std::string(kSettingsFileName) + ": \"" + key + "\" must be " +
                            std::to_string(length) + " printable ASCII characters");
}

} // namespace

WebSettings loadOrCreateSettings(const std::string& workDir)
{
    const std::string path = workDir + "/" + kSettingsFileName;
    // When readWholeFile yields nothing, parsing is skipped and the empty object makes every key
    // take its default, so the file is created from scratch.
    nlohmann::json j = nlohmann::json::object();
    const auto text = readWholeFile(path);
    if (text) {
        try {
            j = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::exception& e) {
            throw SettingsError(path + " is not valid JSON: " + e.what());
        }
        if (!j.is_object())
            throw SettingsError(path + " must hold a JSON object");
    }

    WebSettings s;
    bool complete = true;
    // makeDefault runs only for a missing key, so random passwords are drawn only once, on the
    // start that first writes them. The value goes into both the struct and the JSON, and complete
    // is cleared so the file is written back.
    auto fill = [&](const char* key, std::string& field, auto makeDefault) {
        if (!readKey(j, key, field)) {
            field = makeDefault();
            j[key] = field;
            complete = false;
        }
    };
    fill("storeKey", s.storeKey, [] { return std::string(kDefaultStoreKey); });
    fill("packageKey", s.packageKey, [] { return std::string(kDefaultPackageKey); });
    fill("rootPassword", s.rootPassword, [] { return randomString(4, kLowerLetters); });
    fill("adminPassword", s.adminPassword, [] { return randomString(4, kDigits); });
    fill("devTokenKey", s.devTokenKey, [] { return randomString(12, kAlnum); });
    fill("devBoardTarget", s.devBoardTarget, [] { return std::string(kDefaultDevBoardTarget); });

    // Validation runs after filling but before any write, so a wrong value read from the file
    // throws and the file stays untouched; the built-in defaults and random values always pass
    // these checks.
    requireLength(s.storeKey, 16, "storeKey");
    requireLength(s.packageKey, 16, "packageKey");
    requireLength(s.devTokenKey, 12, "devTokenKey");
    if (s.rootPassword.empty() || s.adminPassword.empty())
        throw SettingsError(path + ": the initial passwords must not be empty");
    if (s.devBoardTarget.empty())
        throw SettingsError(path + ": \"devBoardTarget\" must not be empty");

    if (!complete) {
        // Unknown keys stay as they were.
        std::string error;
        if (!writeFileAtomic(path, j.dump(2) + "\n", 0600, error))
            throw SettingsError("cannot write " + path + ": " + error);
    } else {
        // The file holds passwords: keep it private even if someone loosened it.
        struct stat st {};
        // Only group or other bits trigger chmod, e.g. mode 0644 becomes 0600. A failed stat or
        // chmod is ignored, and the settings are still returned.
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077) != 0)
            ::chmod(path.c_str(), 0600);
    }
    return s;
}

const WebSettings& settings()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_settings;
}

void setSettings(const WebSettings& s)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = s;
}

} // namespace web
