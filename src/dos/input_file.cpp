/*
 * Opens a path without blocking, sorts it by fstat, and makes the descriptor blocking only once it
 * is accepted. A FIFO is tested with a real read, and read() hands those bytes out before it
 * touches the descriptor. The InputFile owns the descriptor as soon as it is open, so after a
 * refusal its destructor does the closing.
 */
#include "dos/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dos {

InputFile::~InputFile() {
    if (fd >= 0)
        ::close(fd);
}

std::size_t InputFile::read(unsigned char* buf, std::size_t max) {
    // With 300 bytes held and max 200, two calls return 200 and 100; a short count is not the end,
    // only 0 is.
    if (first_pos < first_fill) {
        std::size_t n = first_fill - first_pos < max ? first_fill - first_pos : max;
        std::memcpy(buf, first + first_pos, n);
        first_pos += n;
        return n;
    }
    ssize_t n;
    do {
        n = ::read(fd, buf, max);
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool InputFile::skip(std::uint64_t n) {
    if (is_pipe || fd < 0)
        return false;
    // Seeking past the end succeeds too, so true does not prove that n bytes were there.
    return ::lseek(fd, static_cast<off_t>(n), SEEK_CUR) >= 0;
}

InputRefusal open_input_file(const std::string& path, InputFile* file, int* error) {
    *error = 0;
    // Without blocking, so that a FIFO with no writer cannot hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = errno;
        return InputRefusal::cannot_open;
    }
    file->fd = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *error = errno;
        return InputRefusal::cannot_open;
    }
    if (S_ISDIR(st.st_mode))
        return InputRefusal::folder;
    if (S_ISFIFO(st.st_mode)) {
        // With no writer a read ends at once; with one that has not written
        // yet it would block.
        ssize_t n;
        do {
            n = ::read(fd, file->first, sizeof file->first);
        } while (n < 0 && errno == EINTR);
        if (n == 0)
            return InputRefusal::no_writer;
        // A negative n, such as EAGAIN from a silent writer, still passes as a pipe with nothing
        // held.
        if (n > 0)
            file->first_fill = static_cast<std::size_t>(n);
        file->is_pipe = true;
    } else if (!S_ISREG(st.st_mode)) {
        return InputRefusal::not_a_file;
    }
    // Left non-blocking, a slow pipe would fail with EAGAIN, which read() reports as the end.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        *error = errno;
        return InputRefusal::cannot_open;
    }
    return InputRefusal::none;
}

const char* input_refusal_text(InputRefusal refusal, int error) {
    switch (refusal) {
    case InputRefusal::none:
        return "readable";
    case InputRefusal::cannot_open:
        return std::strerror(error);
    case InputRefusal::folder:
        return "is a folder";
    case InputRefusal::not_a_file:
        return "is not a file or a pipe";
    case InputRefusal::no_writer:
        return "is a pipe that nothing writes into";
    }
    return "cannot be read";
}

} // namespace dos
