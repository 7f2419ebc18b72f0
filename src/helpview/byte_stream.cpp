/*
 * Moves bytes between sources, a fixed buffer and memory. ByteReader serves buffer[pos] up to fill
 * and asks its source for more only when the two meet. Once a read returns 0, ended stays set and
 * the source is not read again.
 */
#include "helpview/byte_stream.hpp"

#include <algorithm>
#include <cstring>

namespace helpview {

int ByteReader::refill_and_get() {
    if (ended)
        return -1;
    pos = 0;
    fill = source->read(buffer, sizeof buffer);
    if (fill == 0) {
        ended = true;
        return -1;
    }
    return buffer[pos++];
}

void ByteReader::skip(std::uint64_t n) {
    std::size_t buffered = fill - pos;
    if (n <= buffered) {
        pos += static_cast<std::size_t>(n);
        return;
    }
    n -= buffered;
    pos = fill;
    if (ended || source->skip(n))
        return;
    while (n > 0) {
        fill = source->read(buffer, sizeof buffer);
        if (fill == 0) {
            pos = 0;
            ended = true;
            return;
        }
        // The last block is used in part: skipping 20000 from an empty buffer with full reads
        // takes 16384, then 3616, and get() goes on from there.
        std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, fill));
        pos = take;
        n -= take;
    }
}

std::size_t MemorySource::read(unsigned char* buf, std::size_t max) {
    std::size_t n = std::min(max, size - offset);
    if (n > 0)
        std::memcpy(buf, data + offset, n);
    offset += n;
    return n;
}

bool MemorySource::skip(std::uint64_t n) {
    offset = static_cast<std::size_t>(std::min<std::uint64_t>(size, offset + n));
    return true;
}

bool MemorySink::write(const unsigned char* data, std::size_t size) {
    // Compared by subtraction because bytes.size() + size could wrap.
    if (size > limit - bytes.size())
        return false;
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
}

} // namespace helpview
