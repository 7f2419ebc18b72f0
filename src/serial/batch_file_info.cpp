#include "serial/private/batch_file_info.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace serial {

namespace {

// Sizes and times past this are nonsense from the far end; the file is
// still taken, as one of unknown size.
constexpr long long largest_number = 1LL << 50;

// The digits at *at in the base, the blanks before them skipped; -1 when
// there are none.
long long read_number(const unsigned char* data, std::size_t size, std::size_t* at, int base) {
    while (*at < size && data[*at] == ' ')
        ++*at;
    long long value = 0;
    bool any = false;
    while (*at < size) {
        int digit = data[*at] - '0';
        if (digit < 0 || digit >= base)
            break;
        any = true;
        if (value > largest_number)
            return -1;
        value = value * base + digit;
        ++*at;
    }
    return any && value <= largest_number ? value : -1;
}

} // namespace

bool parse_file_info(const unsigned char* data, std::size_t size, OfferedFile* offered) {
    const void* nul = std::memchr(data, 0, size);
    if (!nul)
        return false;
    std::size_t name_size = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data);
    offered->name.assign(reinterpret_cast<const char*>(data), name_size);
    std::size_t at = name_size + 1;
    offered->size = read_number(data, size, &at, 10);
    long long mtime = read_number(data, size, &at, 8);
    offered->mtime = mtime > 0 ? mtime : 0;
    return true;
}

std::string file_info_for(const std::string& name, long long size, long long mtime, unsigned mode,
                          int files_left, long long bytes_left) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%lld %llo %o 0 %d %lld", size,
                  static_cast<unsigned long long>(mtime), mode, files_left, bytes_left);
    std::string info = name;
    info += '\0';
    info += numbers;
    info += '\0';
    return info;
}

int open_local_file(const std::string& path, LocalFile* file) {
    // Without blocking: a FIFO named among the files would wait for a
    // writer. A plain file reads the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    file->fd = fd;
    file->path = path;
    std::size_t slash = path.find_last_of('/');
    file->name = slash == std::string::npos ? path : path.substr(slash + 1);
    file->size = st.st_size;
    file->mtime = st.st_mtime;
    file->mode = st.st_mode & 07777;
    file->mode |= 0100000; // a plain file, as the far end's mode field has it
    return 0;
}

void close_local_file(LocalFile* file) {
    if (file->fd >= 0)
        ::close(file->fd);
    file->fd = -1;
}

} // namespace serial
