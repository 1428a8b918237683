#pragma once

#include <string>

namespace web::selfupgrade {

// What the hand-over needs to know about the running instance.
struct UpgradeContext
{
    std::string programName; // file name the package must carry, e.g. "vorelv3-web"
    std::string programPath; // installed file that the new program replaces
    std::string argString;   // arguments the new instance is started with again
    int port = 0;            // where the running instance listens (its /exit/:pid route)
    long pid = 0;
    std::string packageKey;
    std::string shell = "/bin/sh";
};

// The running instance's context from the service configuration and settings.
UpgradeContext currentUpgradeContext();

// Quotes a value for the shell so it stays one word whatever it holds.
std::string shellQuote(const std::string &value);

// The two-line script that starts the new program in upgrade mode.
std::string upgradeScript(const UpgradeContext &ctx, const std::string &tempPath);

// Verifies the package, prepares the new program and starts the hand-over script without
// waiting for it. Returns the error text for the reply ("verify fail", "package not found",
// "no permission", "copy fail"), empty when the hand-over has started. The package file itself
// is left to the caller.
std::string SelfUpgrade(const std::string &packagePath, const UpgradeContext &ctx);

} // namespace web::selfupgrade
