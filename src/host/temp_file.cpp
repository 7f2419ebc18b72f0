/*
 * Keeps a file's descriptor and path apart: close gives up only the descriptor, so remove can
 * still unlink the file afterwards.
 */
#include "host/temp_file.hpp"

#include "host/private/fd_io.hpp"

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
    // An existing name, even a dangling link, fails with EEXIST; path then stays empty, so remove
    // cannot unlink someone else's file.
    int f = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0)
        return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    fd = f;
    path = name;
    return CreateResult::created;
}

bool TempFile::write(const void* data, std::size_t size) {
    return fd >= 0 && write_all(fd, data, size);
}

bool TempFile::close() {
    if (fd < 0)
        return true;
    int rc = ::close(fd);
    // Forgotten even when close fails, so the number is not closed twice.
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
