#pragma once
// The /user routes: login, token refresh, password change, menu, user management.

#include "server.h"

namespace web::user {

// Adds every /user route to the router. Needs initUserStore (and initAccessControl) first.
void registerUserRoutes(web::Router &router);

} // namespace web::user
