/*
 * Converts manifest entries to and from md5.sig text: a JSON array of {"filename", "md5"} objects,
 * encrypted with AES-128-CBC and then Base64-encoded. Decoding runs these steps in reverse and
 * reports the first step that fails.
 */
#include "packagemanifest.h"

#include "packagecrypto.h"

#include <nlohmann/json.hpp>

namespace web::selfupgrade {

std::optional<std::string> encodeManifest(const std::vector<SignST> &entries, std::string_view key)
{
    nlohmann::json arr = nlohmann::json::array();
    for (const SignST &e : entries)
        arr.push_back({{"filename", e.Filename}, {"md5", e.Md5}});
    auto cipher = aes128CbcEncrypt(key, arr.dump());
    if (!cipher)
        return std::nullopt;
    return base64Encode(*cipher);
}

std::optional<std::vector<SignST>> decodeManifest(std::string_view text, std::string_view key,
                                                  std::string *error)
{
    auto failWith = [&](const char *what) -> std::optional<std::vector<SignST>> {
        if (error)
            *error = what;
        return std::nullopt;
    };
    auto cipher = base64Decode(text);
    if (!cipher)
        return failWith("manifest is not Base64");
    auto plain = aes128CbcDecrypt(key, *cipher);
    if (!plain)
        return failWith("manifest does not decrypt");
    // A plaintext that decrypts but is empty gets its own error text, separate from the not-JSON
    // case.
    if (plain->empty())
        return failWith("EncryptionStringError");
    // With exceptions disabled, bad JSON yields a discarded value instead of throwing, so it turns
    // into an error text.
    nlohmann::json arr = nlohmann::json::parse(*plain, nullptr, false);
    if (arr.is_discarded() || !arr.is_array())
        return failWith("manifest is not a JSON array");
    std::vector<SignST> out;
    for (const auto &item : arr) {
        if (!item.is_object())
            return failWith("manifest entry is not an object");
        SignST e;
        auto f = item.find("filename");
        auto m = item.find("md5");
        // A missing or non-string field leaves that member empty instead of failing, so entries
        // with an empty Filename or Md5 can be returned.
        if (f != item.end() && f->is_string())
            e.Filename = f->get<std::string>();
        if (m != item.end() && m->is_string())
            e.Md5 = m->get<std::string>();
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace web::selfupgrade
