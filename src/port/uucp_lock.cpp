#include "port/private/uucp_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace port {

namespace {

struct LockDir {
    char path[PATH_MAX] = "/var/lock";
};
LockDir lock_dir;

// "/dev/ttyS0" -> "ttyS0", "/dev/pts/3" -> "pts_3", as other programs name them.
std::string lock_name_for(const char* device_path) {
    char resolved[PATH_MAX];
    std::string real = ::realpath(device_path, resolved) ? resolved : device_path;
    std::string name;
    if (real.rfind("/dev/", 0) == 0) {
        name = real.substr(5);
    } else {
        auto slash = real.rfind('/');
        name = slash == std::string::npos ? real : real.substr(slash + 1);
    }
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

// Ten characters and a newline, the HDB format.
void format_pid(char (&text)[12], int pid) {
    std::snprintf(text, sizeof text, "%10d\n", pid);
}

// The PID a lock file names: HDB text, or the old binary form. 0 if none.
int read_lock_pid(int fd) {
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    if (n == 4 && (text[0] < ' ' || text[1] < ' ')) {
        int binary;
        std::memcpy(&binary, text, 4);
        return binary > 0 ? binary : 0;
    }
    long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid < INT_MAX ? static_cast<int>(pid) : 0;
}

bool process_alive(int pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// Opens an existing lock for reading without following a link and without
// blocking (a FIFO would wait for a writer); -1 when it is gone or is no
// regular file (*not_a_lock then set).
int open_lock(const char* path, bool* not_a_lock) {
    *not_a_lock = false;
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ELOOP: a symbolic link; ENXIO: a socket, or a device with no driver.
        *not_a_lock = errno == ELOOP || errno == ENXIO || errno == EISDIR;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *not_a_lock = true;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool same_file(int fd, const char* path) {
    struct stat by_fd {
    }, by_name{};
    return ::fstat(fd, &by_fd) == 0 && ::stat(path, &by_name) == 0 &&
           by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}

// Writes our lock contents under a private name, ready to be linked or
// renamed into place.
bool write_temp(const std::string& temp) {
    char text[12];
    format_pid(text, ::getpid());
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST && attempt == 0) {
                ::unlink(temp.c_str()); // our own leftover: the name holds our PID
                continue;
            }
            return false;
        }
        bool ok = ::write(fd, text, 11) == 11;
        ::close(fd);
        if (!ok)
            ::unlink(temp.c_str());
        return ok;
    }
    return false;
}

} // namespace

const char* uucp_lock_dir() {
    return lock_dir.path;
}

void set_uucp_lock_dir(const char* dir) {
    std::snprintf(lock_dir.path, sizeof lock_dir.path, "%s", dir);
}

std::string uucp_lock_path(const char* device_path) {
    return std::string(lock_dir.path) + "/LCK.." + lock_name_for(device_path);
}

UucpLockResult uucp_lock(const char* device_path, char* lock_path, std::size_t lock_path_size,
                         int* holder_pid) {
    *holder_pid = 0;
    std::string lock = uucp_lock_path(device_path);
    std::string temp = std::string(lock_dir.path) + "/LTMP." + std::to_string(::getpid());
    if (lock.size() >= lock_path_size || !write_temp(temp))
        return UucpLockResult::skipped;

    UucpLockResult result = UucpLockResult::busy;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (::link(temp.c_str(), lock.c_str()) == 0) {
            result = UucpLockResult::taken;
            break;
        }
        if (errno != EEXIST) {
            result = UucpLockResult::skipped;
            break;
        }
        // A lock exists. It must be a plain file: anything else is someone
        // else's, and looking is refused before it is opened, as opening a
        // device may change its line.
        struct stat st;
        bool not_a_lock = ::lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        // Look at it under its own flock, so that two programs finding the
        // same stale lock cannot both take it over.
        int fd = not_a_lock ? -1 : open_lock(lock.c_str(), &not_a_lock);
        if (not_a_lock) {
            result = UucpLockResult::not_a_lock;
            break;
        }
        if (fd < 0)
            continue; // removed meanwhile: try to link again
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !same_file(fd, lock.c_str())) {
            ::close(fd);
            ::usleep(5000);
            continue;
        }
        int pid = read_lock_pid(fd);
        if (process_alive(pid)) {
            *holder_pid = pid;
            ::close(fd);
            result = UucpLockResult::busy;
            break;
        }
        // Stale: replace it in one step; whoever waits on the old file's
        // flock sees that the name now points elsewhere and looks again.
        bool replaced = ::rename(temp.c_str(), lock.c_str()) == 0;
        ::close(fd);
        if (replaced) {
            std::snprintf(lock_path, lock_path_size, "%s", lock.c_str());
            return UucpLockResult::taken;
        }
        result = UucpLockResult::skipped;
        break;
    }
    ::unlink(temp.c_str());
    if (result == UucpLockResult::taken)
        std::snprintf(lock_path, lock_path_size, "%s", lock.c_str());
    return result;
}

void uucp_unlock(const char* lock_path) {
    if (!lock_path || !lock_path[0])
        return;
    bool not_a_lock;
    int fd = open_lock(lock_path, &not_a_lock);
    if (fd < 0)
        return;
    char text[16] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    // Parse by hand: this may run inside a signal handler.
    long pid = 0;
    for (ssize_t i = 0; i < n; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            pid = pid * 10 + (text[i] - '0');
        else if (text[i] != ' ')
            break;
    }
    if (pid == ::getpid())
        ::unlink(lock_path);
}

} // namespace port
