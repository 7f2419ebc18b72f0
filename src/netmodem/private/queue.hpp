// A fixed-capacity byte queue between the modem's two sides.
#pragma once

#include <cstddef>
#include <cstring>

namespace netmodem {

inline constexpr std::size_t modem_queue_capacity = 262144;

// Waiting bytes are one unwrapped run, bytes[start] up to bytes[end], so front() and size()
// describe them all.
struct ByteQueue {
    unsigned char bytes[modem_queue_capacity];
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - start; }
    std::size_t room() const { return modem_queue_capacity - size(); }
    bool empty() const { return start == end; }
    void clear() { start = end = 0; }
    // Appends what fits; the count taken.
    std::size_t append(const void* data, std::size_t n) {
        // Room freed by drop() lies before start; with start 200000, end 262000 and n 1000, the
        // 62000 waiting bytes move to the front and end becomes 63000.
        if (modem_queue_capacity - end < n && start > 0) {
            std::memmove(bytes, bytes + start, end - start);
            end -= start;
            start = 0;
        }
        if (n > modem_queue_capacity - end)
            n = modem_queue_capacity - end;
        std::memcpy(bytes + end, data, n);
        end += n;
        return n;
    }
    void drop(std::size_t n) {
        start += n < size() ? n : size();
        // Rewinding when empty spares the next append a move.
        if (start == end)
            start = end = 0;
    }
    // Valid until the next append, which may move the bytes.
    const unsigned char* front() const { return bytes + start; }
};

} // namespace netmodem
