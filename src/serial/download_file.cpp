#include "serial/download_file.hpp"

#include "host/fd_io.hpp"
#include "serial/download_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace serial {

namespace {

constexpr int max_name_tries = 1000;
constexpr std::size_t buffer_size = 64 * 1024;
constexpr mode_t new_file_mode = 0666; // less the umask

std::string in_folder(const char* folder, const std::string& name) {
    std::string dir = folder && folder[0] ? folder : ".";
    if (dir.back() != '/')
        dir += '/';
    return dir + name;
}

int create_exclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  new_file_mode);
}

// An existing partial, opened to go on: a plain file, never through a link.
int open_partial(const std::string& path, long long size, long long* length) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > size) {
        ::close(fd);
        return -1;
    }
    *length = st.st_size;
    if (::lseek(fd, 0, SEEK_END) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the partial a name of its own: the first of NAME, NAME.1 ... that
// is free. A hard link never replaces a file; where links are not had, a
// rename that refuses to replace serves.
int move_to_free_name(DownloadFile& file, const std::string& folder_prefix) {
    for (int n = 0; n < max_name_tries; ++n) {
        std::string name = numbered_name(file.safe_name, n);
        std::string path = folder_prefix + name;
        int moved = ::link(file.partial.c_str(), path.c_str());
        if (moved != 0 && errno != EEXIST)
            moved = ::renameat2(AT_FDCWD, file.partial.c_str(), AT_FDCWD, path.c_str(),
                                RENAME_NOREPLACE);
        else if (moved == 0)
            ::unlink(file.partial.c_str());
        if (moved == 0) {
            file.final_path = path;
            file.final_name = name;
            return 0;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool flush_buffer(DownloadFile& file) {
    bool ok = host::write_all(file.fd, file.buffer.get(), file.buffered) == 0;
    file.buffered = 0;
    return ok;
}

} // namespace

DownloadFile::~DownloadFile() {
    if (fd >= 0)
        ::close(fd);
}

int download_open(DownloadFile& file, const char* folder, const std::string& offered_name,
                  long long size, long long mtime, bool resumable, std::string* error) {
    file.safe_name = download_safe_name(offered_name);
    if (file.safe_name.empty())
        file.safe_name = "UNNAMED";
    file.size = size;
    file.mtime = mtime;
    file.position = 0;
    file.resumable = resumable && size > 0;
    if (file.resumable) {
        file.partial = in_folder(folder, resumable_partial_name(file.safe_name, size, mtime));
        file.fd = open_partial(file.partial, size, &file.position);
        if (file.fd < 0)
            file.fd = create_exclusive(file.partial);
        // A partial that cannot be gone on with (it holds more than the
        // offer: its sender sent past the size it gave) is left as it is,
        // and the file comes in afresh beside it.
        if (file.fd < 0 && errno == EEXIST)
            file.resumable = false;
    }
    if (!file.resumable) {
        for (int n = 1; file.fd < 0 && n <= max_name_tries; ++n) {
            file.partial = in_folder(folder, scratch_partial_name(file.safe_name, n));
            file.fd = create_exclusive(file.partial);
            if (file.fd < 0 && errno != EEXIST)
                break;
        }
    }
    if (file.fd < 0) {
        *error = "Cannot create " + file.safe_name + ": " + std::strerror(errno);
        return -1;
    }
    if (!file.buffer)
        file.buffer = std::make_unique<unsigned char[]>(buffer_size);
    file.buffered = 0;
    return 0;
}

bool download_write(DownloadFile& file, const unsigned char* data, std::size_t size) {
    file.position += static_cast<long long>(size);
    if (file.buffered + size > buffer_size && !flush_buffer(file))
        return false;
    if (size > buffer_size)
        return host::write_all(file.fd, data, size) == 0;
    std::memcpy(file.buffer.get() + file.buffered, data, size);
    file.buffered += size;
    return true;
}

int download_finish(DownloadFile& file, std::string* error) {
    bool ok = flush_buffer(file);
    if (ok && file.size >= 0 && file.position > file.size)
        ok = ::ftruncate(file.fd, file.size) == 0;
    if (ok && file.mtime > 0) {
        timespec times[2] = {{0, UTIME_NOW}, {static_cast<time_t>(file.mtime), 0}};
        ::futimens(file.fd, times);
    }
    ok = ::close(file.fd) == 0 && ok;
    file.fd = -1;
    std::string folder_prefix = file.partial.substr(0, file.partial.rfind('/') + 1);
    if (!ok || move_to_free_name(file, folder_prefix) != 0) {
        *error = "Cannot save " + file.safe_name + ": " + std::strerror(errno);
        return -1;
    }
    return 0;
}

void download_abandon(DownloadFile& file) {
    if (file.fd >= 0) {
        // What arrived is kept whole for a resume; what could not be written
        // is not there, and the resume asks for it again.
        if (!flush_buffer(file))
            file.position = ::lseek(file.fd, 0, SEEK_END);
        ::close(file.fd);
        file.fd = -1;
    }
    if (file.partial.empty())
        return;
    if (!file.resumable || file.position == 0)
        ::unlink(file.partial.c_str());
    file.partial.clear();
}

} // namespace serial
