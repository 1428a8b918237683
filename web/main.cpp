#include "buildinfo.h"

#include "config.h"
#include "log.h"
#include "process.h"
#include "server.h"
#include "settings.h"

#if HAVE_VOREL_WEB_FRONTEND
#include "embedded.h"
#endif

#include <cstdio>
#include <iostream>

int main(int argc, char* argv[])
{
    web::setVersionInfo(VOREL_WEB_VERSION, VOREL_WEB_COMMIT, VOREL_WEB_BUILD_TIME);
    web::Config cfg = web::parseCommandLine(argc, argv, std::cerr);
    if (cfg.showVersion) {
        web::InitVersion();
        return 0;
    }
    std::string error;
    if (!web::deriveRuntimePaths(cfg, error))
        web::logFatal(error, {{"call", "deriveRuntimePaths"}});
    std::printf("⇨ workdir %s\n", cfg.workDir.c_str());
    std::fflush(stdout);
    web::initLogger(cfg.dev, cfg.logFile);

    try {
        web::setSettings(web::loadOrCreateSettings(cfg.workDir));
    } catch (const std::exception& e) {
        web::logFatal(e.what(), {{"call", "loadOrCreateSettings"}});
    }
    if (cfg.dev)
        cfg.boardTarget = web::settings().devBoardTarget;
    web::setConfig(cfg);

    web::Boot();

#if HAVE_VOREL_WEB_FRONTEND
    web::setStaticFileProvider([](std::string_view path) -> std::optional<web::StaticFile> {
        if (const web::EmbeddedFile* f = web::findEmbeddedFile(path))
            return web::StaticFile{f->contentType, f->data};
        return std::nullopt;
    });
#endif
    // Modules add their routes here (web::addRouteRegistrar), before the server starts.

    web::runServer(web::ServerOptions{cfg.port, 4});
    return 0;
}
