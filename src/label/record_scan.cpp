// The byte-by-byte scan of a chunk whose quotes do not pair up.
#include "label/private/record_scan.hpp"

namespace label {

std::uint64_t scan_chunk_bytes(ScanState& s, const unsigned char* chunk) {
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < chunk_size; ++i)
        if (scan_byte(s, chunk[i]))
            ends |= std::uint64_t{1} << i;
    return ends;
}

} // namespace label
