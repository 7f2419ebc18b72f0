#include "host/temp_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

TempFile::~TempFile() {
    remove();
}

CreateResult TempFile::create(const std::string& name) {
    remove();
    int f = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0)
        return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    fd = f;
    path = name;
    return CreateResult::created;
}

bool TempFile::write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        if (fd < 0)
            return false;
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TempFile::close() {
    if (fd < 0)
        return true;
    int rc = ::close(fd);
    fd = -1;
    return rc == 0;
}

void TempFile::remove() {
    close();
    if (!path.empty())
        ::unlink(path.c_str());
    path.clear();
}

long file_length(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

} // namespace host
