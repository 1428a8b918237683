#include "buildinfo.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0 || std::strcmp(argv[i], "--v") == 0) {
            std::printf("Version    | %s\nGit Commit | %s\nBuild Time | %s\n", VOREL_WEB_VERSION,
                        VOREL_WEB_COMMIT, VOREL_WEB_BUILD_TIME);
            return 0;
        }
    }
    std::fprintf(stderr, "vorelv3-web: the HTTP server is not built into this binary yet\n");
    return 1;
}
