// mkpackage: builds the packages the panel and the web service accept.
//   mkpackage upgrade -o update.tar.gz [-key K | -settings settings.json] FILE... [-extra FILE]...
//   mkpackage usb -o vorel-update.pk FILE...          (panel software package)
//   mkpackage settings -o RCPConfigs.pk [-dir D] FILE... (panel settings package)
// FILE is "path" (archived under its base name) or "name=path".

#include "packagebuilder.h"
#include "settings.h"
#include "usbpackage.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <getopt.h>
#include <string>
#include <vector>

namespace {

// Covers only the upgrade command; usb and settings print their own usage.
void usage(FILE *to)
{
    std::fprintf(to,
                 "usage: mkpackage <command> [options]\n"
                 "commands:\n"
                 "  upgrade   web service upgrade package (tar.gz with an encrypted MD5 manifest)\n"
                 "  usb       panel software package for the USB drive (VORELV2, vorelv3-web, mcu.bin)\n"
                 "  settings  panel settings package for the USB drive (.conf files)\n"
                 "upgrade options:\n"
                 "  -o PATH           output file (required)\n"
                 "  -key KEY          package key, 16 characters (default: the service's default)\n"
                 "  -settings FILE    take packageKey from the service's settings.json\n"
                 "  -extra FILE       add a file that the manifest does not list\n"
                 "  FILE              add a listed file; FILE is path or name=path\n");
}

// Splits at the first '=', so "a=b=c" names the member "a" with source "b=c". Without '=', the
// name is the part after the last '/': "build/mcu.bin" becomes "mcu.bin". listed says whether the
// manifest lists the file.
web::selfupgrade::PackageFile parseFileArg(const std::string &arg, bool listed)
{
    web::selfupgrade::PackageFile f;
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
        f.sourcePath = arg;
        const auto slash = arg.find_last_of('/');
        f.name = slash == std::string::npos ? arg : arg.substr(slash + 1);
    } else {
        f.name = arg.substr(0, eq);
        f.sourcePath = arg.substr(eq + 1);
    }
    f.listInManifest = listed;
    return f;
}

bool keyFromSettings(const std::string &path, std::string &key)
{
    std::ifstream in(path);
    if (!in)
        return false;
    // Parsing without exceptions turns malformed JSON into a discarded value. An unreadable file,
    // invalid JSON or a missing or non-string packageKey returns false and leaves key unchanged.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("packageKey") || !j["packageKey"].is_string())
        return false;
    key = j["packageKey"].get<std::string>();
    return true;
}

int cmdUpgrade(int argc, char **argv)
{
    enum { OptOut = 1, OptKey, OptSettings, OptExtra, OptHelp };
    static const option opts[] = {{"o", required_argument, nullptr, OptOut},
                                  {"key", required_argument, nullptr, OptKey},
                                  {"settings", required_argument, nullptr, OptSettings},
                                  {"extra", required_argument, nullptr, OptExtra},
                                  {"h", no_argument, nullptr, OptHelp},
                                  {"help", no_argument, nullptr, OptHelp},
                                  {nullptr, 0, nullptr, 0}};
    std::string out;
    std::string key = web::kDefaultPackageKey;
    std::vector<web::selfupgrade::PackageFile> files;
    // main passes argv shifted by one, so argv[0] here is "upgrade" and scanning starts after it.
    optind = 1;
    int c;
    // The empty short-option string with getopt_long_only lets single-dash long names such as -key
    // and -o work. GNU getopt also moves operands past the options, so files may sit between them.
    while ((c = getopt_long_only(argc, argv, "", opts, nullptr)) != -1) {
        switch (c) {
        case OptOut: out = optarg; break;
        // Options apply in order, so the last of -key and -settings decides the key.
        case OptKey: key = optarg; break;
        case OptSettings:
            if (!keyFromSettings(optarg, key)) {
                std::fprintf(stderr, "mkpackage: no packageKey in %s\n", optarg);
                return 2;
            }
            break;
        case OptExtra: files.push_back(parseFileArg(optarg, false)); break;
        case OptHelp: usage(stdout); return 0;
        // An unknown option or a missing argument ends with usage on stderr and status 2.
        default: usage(stderr); return 2;
        }
    }
    for (int i = optind; i < argc; ++i)
        files.push_back(parseFileArg(argv[i], true));
    // Status 2 means a usage error; status 1 below means the package could not be built.
    if (out.empty() || files.empty()) {
        usage(stderr);
        return 2;
    }
    // An empty string from the builder means success.
    const std::string err = web::selfupgrade::buildUpgradePackage(out, files, key);
    if (!err.empty()) {
        std::fprintf(stderr, "mkpackage: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    const std::string cmd = argv[1];
    // Each command receives argv starting at its own name.
    if (cmd == "upgrade")
        return cmdUpgrade(argc - 1, argv + 1);
    if (cmd == "usb")
        return mkpackage::cmdUsb(argc - 1, argv + 1);
    if (cmd == "settings")
        return mkpackage::cmdSettings(argc - 1, argv + 1);
    if (cmd == "-h" || cmd == "-help" || cmd == "--help") {
        usage(stdout);
        return 0;
    }
    std::fprintf(stderr, "mkpackage: unknown command %s\n", cmd.c_str());
    usage(stderr);
    return 2;
}
