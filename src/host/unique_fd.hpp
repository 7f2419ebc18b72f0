// A descriptor that is closed when its owner goes.
#pragma once

#include <unistd.h>

namespace host {

struct UniqueFd {
    int fd = -1;
    UniqueFd() = default;
    explicit UniqueFd(int value) : fd(value) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // Without this test, moving onto itself would release the descriptor and then store it
        // again through reset.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueFd() { reset(); }
    // Closes the old descriptor before taking the new one, so value must not be the descriptor
    // already held. Negative values mean none and are not closed.
    void reset(int value = -1) {
        if (fd >= 0)
            ::close(fd);
        fd = value;
    }
    int release() {
        int value = fd;
        fd = -1;
        return value;
    }
};

} // namespace host
