/*
 * Empties a buffer into a descriptor by repeated write() calls.
 */
#include "host/fd_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace host {

int write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing ends the loop too, which could otherwise spin.
        if (n <= 0)
            return -1;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace host
