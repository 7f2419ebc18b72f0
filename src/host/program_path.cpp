/*
 * Reads the /proc/self/exe link and cuts off its last component.
 */
#include "host/program_path.hpp"

#include <unistd.h>

#include <climits>

namespace host {

std::string program_directory() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // A program at /prog gives "/", one at /opt/app/prog gives "/opt/app".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace host
