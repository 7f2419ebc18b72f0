// Writing a whole file safely: a temporary file beside it, then a rename.
// A symbolic link is followed: the file it points to is replaced.
#include "host/dos_file.hpp"
#include "host/private/fd_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {

namespace {

// The file a path names at the end of its symbolic links (the path itself
// when it is none), so that a link is written through and stays a link.
// Empty for a loop of links.
std::string link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size())
            return {};
        to.resize(static_cast<std::size_t>(n));
        std::string::size_type slash = path.rfind('/');
        if (to[0] != '/' && slash != std::string::npos)
            to = path.substr(0, slash + 1) + to; // relative to the link's folder
        path = to;
    }
    return {};
}

} // namespace

int dos_replace_file(const char* dos_name, const std::string& contents) {
    if (!dos_name || !*dos_name || dos_is_device(dos_name))
        return -1;
    std::string target = link_target(dos_resolve(dos_name));
    if (target.empty())
        return -1;
    std::string::size_type slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC); // created exclusively
    if (fd < 0)
        return -1;
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old;
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
    bool ok = ::fchmod(fd, mode) == 0;
    ok = ok && write_all(fd, contents.data(), contents.size());
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0)
        return 0;
    ::unlink(temp.c_str());
    return -1;
}

} // namespace host
