#pragma once
// settings.json in the working directory: the service's secrets and development settings.
// Mode 0600, created on first start, written atomically.

#include "fileutil.h"

#include <stdexcept>
#include <string>

namespace web {

constexpr const char* kSettingsFileName = "settings.json";
constexpr const char* kDefaultStoreKey = "Wm7#kQz2%Lp9$vTe";   // existing user stores were written with it
constexpr const char* kDefaultPackageKey = "rP4&vX9!mT2#qL7z"; // also the default of mkpackage
constexpr const char* kDefaultDevBoardTarget = "127.0.0.1:1770";

struct WebSettings {
    std::string storeKey;       // 16 ASCII chars: AES-128 key and IV of the user store
    std::string packageKey;     // 16 ASCII chars: AES-128 key and IV of upgrade manifests
    std::string rootPassword;   // initial password of "root": four lower-case letters
    std::string adminPassword;  // initial password of "admin": four digits
    std::string devTokenKey;    // 12 chars: token key in development mode
    std::string devBoardTarget; // host:port of the panel API in development mode
};

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads workDir/settings.json, fills missing keys with defaults (random passwords and dev token
// key), and writes the file back when it was missing or incomplete. A file that is not valid JSON,
// or holds keys of the wrong form, throws SettingsError and is left untouched.
WebSettings loadOrCreateSettings(const std::string& workDir);

// The process-wide settings (set by main; empty strings until then).
const WebSettings& settings();
void setSettings(const WebSettings& s);

} // namespace web
