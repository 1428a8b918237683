#pragma once
// Process-wide state of the users area, reached by the route handlers and the token check.

#include "userpolicy.h"
#include "usertokens.h"
#include "userstore.h"

#include <memory>
#include <string>

namespace web::user {

// The account store; nullptr before initUserStore.
StorageST *userStore();
// Installs a store (initUserStore, tests).
void setUserStore(std::unique_ptr<StorageST> store);

AccessStore &accessStore();
// Loads the policy file into the access store; error text on failure.
std::string loadPolicyFile(const std::string &path);
// Writes the access store back to the policy file it was loaded from (atomically).
std::string savePolicy();

std::string tokenKey();
void setTokenKey(std::string key);
// A signed token for the user, issued now.
std::string issueToken(const std::string &username);

RegisteredTokens &registeredTokens();

} // namespace web::user
