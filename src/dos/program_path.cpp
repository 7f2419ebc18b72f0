/*
 * Reads the /proc/self/exe link for the executable's folder on each call, and joins a relative
 * path to it for the data folder.
 */
#include "dos/program_path.hpp"

#include "build_info.hpp"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace dos {

std::string program_directory() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminator, so n sets the length; "/usr/bin/x" then gives "/usr/bin", and
    // "/x" gives "/".
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string program_data_directory() {
    std::string folder = program_directory();
    if (folder.empty())
        return folder;
    std::filesystem::path data = std::filesystem::path(folder) / build_info::data_dir_from_bindir;
    return data.lexically_normal().string();
}

} // namespace dos
