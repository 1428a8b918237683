/*
 * TempDir makes a uniquely named folder under the system temp path and removes its whole tree when
 * destroyed; copying is deleted, so only one object removes a given folder. readFile and writeFile
 * move whole files as raw bytes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testutil {

// A fresh folder under TMPDIR, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string &prefix = "vorel-test")
    {
        // mkdtemp replaces the trailing "XXXXXX" in place, which is why a writable string buffer
        // is passed.
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string &path, const std::string &data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

} // namespace testutil
