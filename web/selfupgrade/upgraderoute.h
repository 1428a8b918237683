#pragma once

namespace web::selfupgrade {

// Adds POST /selfupgrade (token required): chunked upload, then verification and hand-over of a
// complete package. Call before web::runServer.
void registerSelfUpgradeRoute();

} // namespace web::selfupgrade
