/*
 * Thin OpenSSL helpers for hashing, HMAC, AES-128-CBC, Base64, random strings and equality checks.
 * Both Base64 flavours share one encoder that turns 3 bytes into 4 symbols, with the alphabet and
 * padding chosen by the caller. They also share one strict decoder, whose lookup tables are built
 * at compile time from the same alphabets so the two directions cannot drift apart. Hashing and
 * random generation throw on an OpenSSL failure, while cipher and decode failures return nullopt.
 */
#include "usercrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <stdexcept>

namespace web::user::crypto {

namespace {

constexpr char kStd[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Each group of 3 bytes becomes 4 six-bit symbols, and a tail of 1 or 2 bytes becomes 2 or 3
// symbols. Example: "Ma" gives v=0x4D6100, which yields symbols 19, 22 and 4, so "TWE" becomes
// "TWE=" when padded.
std::string encode(std::string_view data, const char *alphabet, bool pad)
{
    std::string out;
    // Reserves ceil(n/3)*4, the padded length, which also covers the unpadded output.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data[k]); };
    for (; i + 3 <= data.size(); i += 3) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = data.size() - i;
    if (rest == 1) {
        const unsigned v = byte(i) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad)
            out += "==";
    } else if (rest == 2) {
        const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad)
            out += '=';
    }
    return out;
}

// Symbol value per byte, -1 outside the alphabet; indexed by the unsigned byte so bytes above
// 0x7F are plain misses.
using DecodeTable = std::array<signed char, 256>;

// Evaluated at compile time. Every byte starts at -1, and then each of the 64 alphabet characters
// gets its index.
constexpr DecodeTable makeDecodeTable(const char *alphabet)
{
    DecodeTable t{};
    for (auto &v : t)
        v = -1;
    for (int k = 0; k < 64; ++k)
        t[static_cast<unsigned char>(alphabet[k])] = static_cast<signed char>(k);
    return t;
}

constexpr DecodeTable kStdDecode = makeDecodeTable(kStd);
constexpr DecodeTable kUrlDecode = makeDecodeTable(kUrl);

// Decodes symbols (no padding characters) of one alphabet; rejects a dangling single symbol and
// non-zero trailing bits, so every text has exactly one accepted spelling.
std::optional<std::string> decodeSymbols(std::string_view sym, const DecodeTable &table)
{
    // A leftover single symbol carries only 6 bits, which is less than one byte. Lengths of 2 or 3
    // mod 4 are valid tails that decode to 1 or 2 bytes.
    if (sym.size() % 4 == 1)
        return std::nullopt;
    std::string out(sym.size() * 3 / 4, '\0');
    std::size_t n = 0;
    unsigned acc = 0;
    int bits = 0;
    for (char c : sym) {
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        // acc keeps shifting left and its old high bits simply wrap away. Only the lowest bits+8
        // bits are ever read, so the wrap is harmless.
        if (bits >= 8) {
            bits -= 8;
            out[n++] = static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero. "TWE" leaves two zero bits and is accepted, while "TWF" carries
    // 01 in those bits and is refused even though it would give the same bytes.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    out.resize(n);
    return out;
}

std::optional<std::string> runCipher(bool encrypt, std::string_view key16, std::string_view in)
{
    // The length is checked before init because OpenSSL reads exactly 16 bytes from the key
    // pointer.
    if (key16.size() != 16)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto *key = reinterpret_cast<const unsigned char *>(key16.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, key, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // The buffer leaves more room than the one extra padding block that encryption can add.
    std::string out(in.size() + 32, '\0');
    int n1 = 0;
    int n2 = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dst, &n1, reinterpret_cast<const unsigned char *>(in.data()),
                         static_cast<int>(in.size())) != 1)
        return std::nullopt;
    // Final checks the PKCS#7 padding and the block alignment on decryption.
    if (EVP_CipherFinal_ex(ctx.get(), dst + n1, &n2) != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}

} // namespace

std::string sha256Hex(std::string_view data)
{
    // The buffer is sized for the largest digest. For SHA-256 len comes back as 32, which gives 64
    // hex characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned len = 0;
    if (EVP_Digest(data.data(), data.size(), md.data(), &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned len = 0;
    // HMAC returns null on failure, and that is turned into an exception.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.data()), data.size(), md.data(), &len))
        throw std::runtime_error("hmac failed");
    return std::string(reinterpret_cast<const char *>(md.data()), len);
}

std::optional<std::string> aes128CbcEncrypt(std::string_view key16, std::string_view plain)
{
    return runCipher(true, key16, plain);
}

std::optional<std::string> aes128CbcDecrypt(std::string_view key16, std::string_view cipher)
{
    // Empty or unaligned ciphertext is refused before any OpenSSL call is made.
    if (cipher.empty() || cipher.size() % 16 != 0)
        return std::nullopt;
    return runCipher(false, key16, cipher);
}

std::string base64Encode(std::string_view data) { return encode(data, kStd, true); }

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string sym;
    sym.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            sym += c;
    // The length is checked with the '=' still in place. At most two trailing '=' are then
    // removed, so "TQ==" becomes "TQ", which is one byte. Any other '=' is not in the table and
    // the decode fails.
    if (sym.size() % 4 != 0)
        return std::nullopt;
    std::size_t pad = 0;
    while (pad < 2 && pad < sym.size() && sym[sym.size() - 1 - pad] == '=')
        ++pad;
    sym.resize(sym.size() - pad);
    return decodeSymbols(sym, kStdDecode);
}

std::string base64UrlEncode(std::string_view data) { return encode(data, kUrl, false); }

// Nothing is stripped here, so '=' or a line break makes the decode fail.
std::optional<std::string> base64UrlDecode(std::string_view text) { return decodeSymbols(text, kUrlDecode); }

std::string randomFrom(std::string_view alphabet, std::size_t n)
{
    if (alphabet.empty() || alphabet.size() > 256)
        throw std::invalid_argument("bad alphabet");
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - (256 % alphabet.size());
    std::string out;
    out.reserve(n);
    unsigned char buf[64];
    // Draws 64 bytes at a time until n characters have been accepted. Rejected bytes are simply
    // skipped.
    while (out.size() < n) {
        if (RAND_bytes(buf, sizeof buf) != 1)
            throw std::runtime_error("random generator failed");
        for (unsigned char b : buf) {
            if (b < limit && out.size() < n)
                out += alphabet[b % alphabet.size()];
        }
    }
    return out;
}

bool constantTimeEqual(std::string_view a, std::string_view b)
{
    // Inputs of different lengths return false right away, so only the contents are compared in
    // constant time, not the length.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace web::user::crypto
