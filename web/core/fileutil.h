#pragma once
// Whole-file reads and power-cut safe whole-file writes.

#include <sys/types.h>

#include <optional>
#include <string>

namespace web {

// Writes data to a temporary file in the same folder, flushes it to disk and renames it over path:
// after a power cut the old file or the new one is there, never a torn one. The file gets mode.
bool writeFileAtomic(const std::string& path, const std::string& data, mode_t mode);

// Same, with the error text (errno message and the failing step) on failure.
bool writeFileAtomic(const std::string& path, const std::string& data, mode_t mode, std::string& error);

std::optional<std::string> readWholeFile(const std::string& path);

// mkdir -p with mode for every folder it creates.
bool makeDirs(const std::string& path, mode_t mode);

} // namespace web
