/*
 * Starts the web service. It parses the command line, derives the working paths, starts logging
 * and loads the settings. It then wires in the optional modules chosen at build time and serves
 * until a stop request. The order matters: settings must be published before access control and
 * the user store read them, and every registrar must be added before runServer builds the router.
 */
#include "buildinfo.h"

#include "config.h"
#include "log.h"
#include "process.h"
#include "server.h"
#include "settings.h"

#if HAVE_VOREL_WEB_FRONTEND
#include "embedded.h"
#endif
#if HAVE_VOREL_WEB_USER
#include "auth.h"
#include "userroutes.h"
#endif

#if HAVE_VOREL_WEB_BOARDAPI
#include "boardapi.h"
#endif
#if HAVE_VOREL_WEB_SELFUPGRADE
#include "upgraderoute.h"
#endif

#include <cstdio>
#include <iostream>

int main(int argc, char* argv[])
{
    web::setVersionInfo(VOREL_WEB_VERSION, VOREL_WEB_COMMIT, VOREL_WEB_BUILD_TIME);
    web::Config cfg = web::parseCommandLine(argc, argv, std::cerr);
    // Returns before any path is derived or any log or settings file is touched, so printing the
    // version has no side effects on disk.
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
    // In development mode the board target from the settings file replaces the one from the
    // command line, before setConfig publishes the config and registerBoardRoutes receives it.
    if (cfg.dev)
        cfg.boardTarget = web::settings().devBoardTarget;
    web::setConfig(cfg);
#if HAVE_VOREL_WEB_USER
    web::user::initAccessControl(web::settings(), cfg.dev);
#endif

    web::Boot();

#if HAVE_VOREL_WEB_FRONTEND
    web::setStaticFileProvider([](std::string_view path) -> std::optional<web::StaticFile> {
        if (const web::EmbeddedFile* f = web::findEmbeddedFile(path))
            return web::StaticFile{f->contentType, f->data};
        return std::nullopt;
    });
#endif
    // Modules add their routes here (web::addRouteRegistrar), before the server starts.
#if HAVE_VOREL_WEB_USER
    web::user::initUserStore(web::settings());
    web::addRouteRegistrar(web::user::registerUserRoutes);
#endif
#if HAVE_VOREL_WEB_BOARDAPI
    web::boardapi::registerBoardRoutes(cfg.boardTarget);
#endif
#if HAVE_VOREL_WEB_SELFUPGRADE
    web::selfupgrade::registerSelfUpgradeRoute();
#endif

    web::runServer(web::ServerOptions{cfg.port, 4});
    return 0;
}
