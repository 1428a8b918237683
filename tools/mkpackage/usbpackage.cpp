/*
 * Writes uncompressed pax-restricted tar files for the panel's USB update. cmdUsb and cmdSettings
 * parse their options with parse(); cmdSettings can also collect the .conf files of a folder. Both
 * hand their members to writeUsbTar through writeOrFail. writeUsbTar checks every member before
 * creating the output, then stores each file whole with mode 0755 and one shared timestamp.
 * Settings members are named under "./", software members at the archive root.
 */
#include "usbpackage.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>

#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <getopt.h>
#include <memory>
#include <sys/stat.h>

namespace mkpackage {

namespace {

// Rejects empty names, "." and "..", and anything with a '/', so "conf/a.conf" fails.
bool singleElement(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Splits at the first '='. Without one, the member is named after the source's base name.
UsbMember parseMember(const std::string &arg)
{
    UsbMember m;
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
        m.sourcePath = arg;
        const auto slash = arg.find_last_of('/');
        m.name = slash == std::string::npos ? arg : arg.substr(slash + 1);
    } else {
        m.name = arg.substr(0, eq);
        m.sourcePath = arg.substr(eq + 1);
    }
    return m;
}

// lstat does not follow links, so a symbolic link counts as not regular even when its target is a
// regular file.
bool isRegularFile(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void usage(FILE *to)
{
    std::fprintf(to,
                 "usage: mkpackage usb -o NAME.pk FILE...\n"
                 "         software package for the panel's USB update; FILE is path or name=path,\n"
                 "         normally VORELV2, vorelv3-web and/or mcu.bin. The panel recognises\n"
                 "         the package by a name containing \"vorel\" and \".pk\".\n"
                 "       mkpackage settings -o RCPConfigs.pk [-dir FOLDER] [FILE...]\n"
                 "         settings package: the .conf files of FOLDER and/or the files given\n");
}

int writeOrFail(const std::string &out, const std::vector<UsbMember> &members, const std::string &prefix)
{
    // Every member gets mode 0755, settings files included.
    const std::string err = writeUsbTar(out, members, prefix, 0755);
    if (!err.empty()) {
        std::fprintf(stderr, "mkpackage: %s\n", err.c_str());
        return 1;
    }
    return 0;
}

struct Parsed {
    std::string out;
    std::string dir;
    std::vector<UsbMember> members;
    bool help = false;
    bool ok = true;
};

// With allowDir false, -dir marks the parse as failed but its value is still kept. Callers check
// help before ok, so -help wins over any error.
Parsed parse(int argc, char **argv, bool allowDir)
{
    enum { OptOut = 1, OptDir, OptHelp };
    static const option opts[] = {{"o", required_argument, nullptr, OptOut},
                                  {"dir", required_argument, nullptr, OptDir},
                                  {"h", no_argument, nullptr, OptHelp},
                                  {"help", no_argument, nullptr, OptHelp},
                                  {nullptr, 0, nullptr, 0}};
    Parsed p;
    // argv[0] is the command name, so scanning starts after it.
    optind = 1;
    int c;
    while ((c = getopt_long_only(argc, argv, "", opts, nullptr)) != -1) {
        switch (c) {
        case OptOut: p.out = optarg; break;
        case OptDir:
            if (!allowDir)
                p.ok = false;
            p.dir = optarg;
            break;
        case OptHelp: p.help = true; break;
        default: p.ok = false; break;
        }
    }
    for (int i = optind; i < argc; ++i)
        p.members.push_back(parseMember(argv[i]));
    return p;
}

}  // namespace

std::string writeUsbTar(const std::string &outPath, const std::vector<UsbMember> &members,
                        const std::string &prefix, int mode)
{
    // All members are checked before the output is opened, so a bad name or source leaves no
    // output file behind.
    for (const UsbMember &m : members) {
        if (!singleElement(m.name))
            return "member name must be a single path element: " + m.name;
        if (!isRegularFile(m.sourcePath))
            return "not a regular file: " + m.sourcePath;
    }
    // The deleter frees the archive on every early return.
    std::unique_ptr<archive, int (*)(archive *)> a(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(a.get());
    if (archive_write_open_filename(a.get(), outPath.c_str()) != ARCHIVE_OK)
        return "open " + outPath + ": " + archive_error_string(a.get());
    // One entry object is reused and cleared for each member.
    std::unique_ptr<archive_entry, void (*)(archive_entry *)> e(archive_entry_new(), &archive_entry_free);
    // Taking the time once gives every member the same modification time.
    const time_t now = std::time(nullptr);
    for (const UsbMember &m : members) {
        std::ifstream in(m.sourcePath, std::ios::binary);
        if (!in)
            return "read " + m.sourcePath;
        // Each file is read whole into memory before its header is written.
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        archive_entry_clear(e.get());
        archive_entry_set_pathname(e.get(), (prefix + m.name).c_str());
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_perm(e.get(), mode);
        archive_entry_set_mtime(e.get(), now, 0);
        // The size goes into the header, and libarchive then expects exactly that many data bytes.
        archive_entry_set_size(e.get(), la_int64_t(data.size()));
        if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
            return "header " + m.name + ": " + archive_error_string(a.get());
        // An empty file gets only a header.
        if (!data.empty() && archive_write_data(a.get(), data.data(), data.size()) < 0)
            return "write " + m.name + ": " + archive_error_string(a.get());
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return "close " + outPath + ": " + archive_error_string(a.get());
    return {};
}

int cmdUsb(int argc, char **argv)
{
    Parsed p = parse(argc, argv, false);
    if (p.help) {
        usage(stdout);
        return 0;
    }
    if (!p.ok || p.out.empty() || p.members.empty()) {
        usage(stderr);
        return 2;
    }
    // No prefix, so the members sit at the archive root.
    return writeOrFail(p.out, p.members, "");
}

int cmdSettings(int argc, char **argv)
{
    Parsed p = parse(argc, argv, true);
    if (p.help) {
        usage(stdout);
        return 0;
    }
    if (!p.dir.empty()) {
        std::unique_ptr<DIR, int (*)(DIR *)> d(::opendir(p.dir.c_str()), &::closedir);
        if (!d) {
            std::fprintf(stderr, "mkpackage: cannot read %s\n", p.dir.c_str());
            return 1;
        }
        std::vector<std::string> names;
        while (dirent *de = ::readdir(d.get())) {
            const std::string n = de->d_name;
            // ".conf" may appear anywhere in the name, so "a.conf.bak" is taken too. Directories
            // and links are left out.
            if (n.find(".conf") != std::string::npos && isRegularFile(p.dir + "/" + n))
                names.push_back(n);
        }
        // readdir's order is not defined, so names are sorted. Folder files come after any files
        // given on the command line.
        std::sort(names.begin(), names.end());
        for (const std::string &n : names)
            p.members.push_back({n, p.dir + "/" + n});
    }
    // Checked after the folder scan, so -dir alone is enough, unless the folder holds no matching
    // files.
    if (!p.ok || p.out.empty() || p.members.empty()) {
        usage(stderr);
        return 2;
    }
    // Settings members are stored as "./name".
    return writeOrFail(p.out, p.members, "./");
}

}  // namespace mkpackage
