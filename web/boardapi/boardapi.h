#pragma once

#include <string>

namespace web::boardapi {

// Adds the "/board/..." gateway to the server (token check, permission check, forwarding to
// "http://" + boardTarget). An unusable target ends the process through a fatal log entry.
// Call before web::runServer.
void registerBoardRoutes(const std::string &boardTarget);

} // namespace web::boardapi
