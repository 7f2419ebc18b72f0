// Writing a whole file safely: a temporary file beside it, then a rename.
#include "host/dos_file.hpp"
#include "host/private/fd_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {

int dos_replace_file(const char* dos_name, const std::string& contents) {
    if (!dos_name || !*dos_name || dos_is_device(dos_name))
        return -1;
    std::string target = dos_resolve(dos_name);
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
