/*
 * Wraps OpenSSL EVP for the upgrade package format. It provides AES-128-CBC with one 16-byte value
 * as both key and IV, and Base64 through the block encoder and decoder. It also gives MD5 as
 * lower-case hex, over a string or over a file read in 1 MiB chunks. Each OpenSSL context is owned
 * by a unique_ptr, so every early return frees it.
 */
#include "packagecrypto.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace web::selfupgrade {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Any wrong key length or failed EVP step gives nullopt without a reason, so callers can only
// report a generic failure.
std::optional<std::string> aesCbc(std::string_view key, std::string_view in, bool encrypt)
{
    if (key.size() != 16)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *k = reinterpret_cast<const unsigned char *>(key.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, k, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // CBC with PKCS#7 padding adds up to one 16-byte block, so 32 spare bytes always suffice; e.g.
    // 20 plain bytes encrypt to 32. The buffer is then trimmed to len1 + len2.
    std::string out(in.size() + 32, '\0');
    int len1 = 0, len2 = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char *>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(len1 + len2));
    return out;
}

std::string hex(const unsigned char *d, unsigned n)
{
    static const char digits[] = "0123456789abcdef";
    // Each byte becomes two digits, high nibble first; e.g. 0x3a becomes "3a", so a 16-byte MD5
    // gives 32 characters.
    std::string s(n * 2, '0');
    for (unsigned i = 0; i < n; ++i) {
        s[2 * i] = digits[d[i] >> 4];
        s[2 * i + 1] = digits[d[i] & 0xf];
    }
    return s;
}

} // namespace

std::string base64Encode(std::string_view data)
{
    // Four characters per started 3-byte group, plus one for the NUL that EVP_EncodeBlock writes;
    // e.g. 5 bytes need 8 + 1 chars, and the string is resized to the 8 returned.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                            reinterpret_cast<const unsigned char *>(data.data()),
                            static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    // Whitespace is dropped so line-wrapped Base64 still decodes; what remains must be a whole
    // number of 4-character groups.
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            clean.push_back(c);
    if (clean.size() % 4 != 0)
        return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
                            reinterpret_cast<const unsigned char *>(clean.data()),
                            static_cast<int>(clean.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    size_t pad = 0;
    // E.g. "QQ==" is reported as 3 bytes; two '=' make pad 2, leaving the single decoded byte.
    if (!clean.empty() && clean.back() == '=')
        pad = clean.size() >= 2 && clean[clean.size() - 2] == '=' ? 2 : 1;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::optional<std::string> aes128CbcEncrypt(std::string_view key, std::string_view plain)
{
    return aesCbc(key, plain, true);
}

std::optional<std::string> aes128CbcDecrypt(std::string_view key, std::string_view cipher)
{
    return aesCbc(key, cipher, false);
}

std::string md5Hex(std::string_view data)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(data.data(), data.size(), d, &n, EVP_md5(), nullptr);
    return hex(d, n);
}

std::optional<std::string> md5HexOfFile(const std::string &path, std::string *error)
{
    auto failWith = [&](const std::string &what) -> std::optional<std::string> {
        if (error)
            *error = what;
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failWith("open " + path + ": " + std::strerror(errno));
    // The closer closes the descriptor on every return after a successful open, including the
    // error returns.
    std::unique_ptr<int, void (*)(int *)> closer(&fd, [](int *f) { ::close(*f); });
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        return failWith("md5 init failed");
    std::vector<unsigned char> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR)
                continue;
            return failWith("read " + path + ": " + std::strerror(errno));
        }
        if (n == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(n));
    }
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx.get(), d, &len);
    return hex(d, len);
}

} // namespace web::selfupgrade
