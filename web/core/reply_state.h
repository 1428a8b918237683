#pragma once
// Internal to the core: per-request facts the reply helpers and the dispatcher share.

#include <restinio/request_handler.hpp>

namespace web {

// Development mode, or the one route that allows cross-origin calls in every mode.
bool corsAllowed(const restinio::request_handle_t& req);

// The dispatcher marks the request it is running on this thread; finishReply notes that it was
// answered, so panic recovery does not answer twice.
void beginDispatch(const restinio::request_handle_t& req);
bool endDispatchReplied();
void noteReplied(const restinio::request_handle_t& req);

} // namespace web
