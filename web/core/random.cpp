#include "random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace web {

std::string randomString(std::size_t length, std::string_view alphabet)
{
    if (alphabet.empty() || alphabet.size() > 256)
        throw std::invalid_argument("randomString: bad alphabet");
    // Reject bytes above the largest multiple of the alphabet size so every character is equally likely.
    const unsigned limit = 256 - (256 % alphabet.size());
    std::string out;
    out.reserve(length);
    unsigned char buf[64];
    while (out.size() < length) {
        if (RAND_bytes(buf, sizeof buf) != 1)
            throw std::runtime_error("random generator failed");
        for (unsigned char b : buf) {
            if (b < limit && out.size() < length)
                out.push_back(alphabet[b % alphabet.size()]);
        }
    }
    return out;
}

} // namespace web
