#pragma once
// USB packages for the panel: a software package (plain tar holding any of
// VORELV2, vorelv3-web, mcu.bin at its top level) and a settings package (plain
// tar of ".conf" files with "./" members, as the panel's own export writes).

#include <string>
#include <vector>

namespace mkpackage {

struct UsbMember {
    std::string name;        // single path element inside the archive
    std::string sourcePath;  // file on this machine
};

// Writes a plain tar; members keep their order. Returns an error text or "".
std::string writeUsbTar(const std::string &outPath, const std::vector<UsbMember> &members,
                        const std::string &prefix, int mode);

int cmdUsb(int argc, char **argv);
int cmdSettings(int argc, char **argv);

}  // namespace mkpackage
