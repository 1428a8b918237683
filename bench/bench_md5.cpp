// Upgrade package verification speed: MD5 of a file as the service computes it, against
// `openssl dgst -md5` on the same bytes (page cache warm for both).
//   bench_md5 [MiB=128] [runs=5]
#include "benchstats.h"
#include "packagecrypto.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchstats::median;

int main(int argc, char **argv)
{
    // 128 MiB and 5 timed runs by default; the arguments are not checked.
    const long mib = argc > 1 ? std::atol(argv[1]) : 128;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::string tmpl = (fs::temp_directory_path() / "bench_md5-XXXXXX").string();
    // mkstemp fills in the XXXXXX of tmpl in place, so tmpl then holds the file's path. The
    // descriptor is closed because the file is rewritten through ofstream.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    ::close(fd);
    const std::string path = tmpl;
    {
        std::ofstream out(path, std::ios::binary);
        std::mt19937_64 rng(42);
        // 1 << 17 words of 8 bytes make 1 MiB per block, written mib times. The fixed seed gives
        // the same bytes on every run.
        std::vector<std::uint64_t> block(1 << 17);
        for (long i = 0; i < mib; ++i) {
            for (auto &w : block)
                w = rng();
            out.write(reinterpret_cast<const char *>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }

    std::string ours, theirs;
    std::vector<double> tOurs, tOpenssl;
    const std::string cmd = "openssl dgst -md5 -r " + path;
    // One extra pass, the first, whose times are dropped.
    for (int i = 0; i < runs + 1; ++i) {
        auto t0 = Clock::now();
        // A failed digest becomes "?", which cannot equal a 32-character hex digest, so it shows
        // up as DIFFER.
        ours = web::selfupgrade::md5HexOfFile(path).value_or("?");
        auto t1 = Clock::now();
        FILE *p = ::popen(cmd.c_str(), "r");
        char buf[256] = {};
        if (!p || !std::fgets(buf, sizeof buf, p)) {
            std::fprintf(stderr, "openssl failed\n");
            return 1;
        }
        ::pclose(p);
        auto t2 = Clock::now();
        // With -r, openssl prints the digest first, so the first 32 characters are the hex MD5.
        theirs = std::string(buf).substr(0, 32);
        if (i == 0)
            continue; // warms the page cache
        tOurs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tOpenssl.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    fs::remove(path);

    const double mo = median(tOurs), mt = median(tOpenssl);
    std::printf("md5 of %ld MiB, %d runs (median)\n", mib, runs);
    // MiB/s is mib × 1000 / ms: 128 MiB in 256 ms gives 500 MiB/s.
    std::printf("  service md5HexOfFile : %8.1f ms  %7.1f MiB/s\n", mo, mib * 1000.0 / mo);
    std::printf("  openssl dgst -md5    : %8.1f ms  %7.1f MiB/s\n", mt, mib * 1000.0 / mt);
    std::printf("  digests %s\n", ours == theirs ? "match" : "DIFFER");
    std::printf("  ratio (openssl time / service time): %.2f  (target >= 0.8)\n", mt / mo);
    // The exit status reflects only whether the digests match, not whether the speed target was
    // met.
    return ours == theirs ? 0 : 1;
}
