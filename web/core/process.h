#pragma once
// Process control before the server starts: upgrade hand-over, single instance, pid file.

#include <optional>
#include <string>
#include <vector>

namespace web {

struct ExecResult {
    std::string output; // complete standard output
    int exitStatus = -1;
    std::string error;  // empty on success (exit status 0)
};

// Runs program (found on PATH) with args, no shell.
ExecResult ExecCommand(const std::string& program, const std::vector<std::string>& args);

// From a process list (header line first), the command column of the process with that number.
// error is set to "not found COMMAND field" when the header has no CMD/COMMAND column.
std::vector<std::string> commandsForPid(const std::string& psOutput, long pid, std::string& error);

// The command field of the process list for pid; empty when there is no such process.
std::string GetPnameByPid(long pid, std::string* error = nullptr);

// Upgrade mode only: stops the old instance, installs the new file, starts it, exits 0.
void UpgradeMonitor();
// Ends the process (status 1, "Already running") when another instance serves, or with -f stops
// it. Returns false when no other instance serves.
bool isRunning();
// Writes the pid file and registers its removal as a stop task. Fatal on failure.
void recordPID();
// UpgradeMonitor, isRunning, recordPID.
void Boot();

} // namespace web
