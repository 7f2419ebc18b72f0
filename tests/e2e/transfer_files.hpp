// Files for the end-to-end transfer tests: random bytes, and the suite's
// writer of whole files.
#pragma once

#include "support/files.hpp"

#include <random>
#include <string>

namespace e2e {

inline std::string random_bytes(std::size_t size, unsigned seed = 12345) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

using testing_support::write_file;

} // namespace e2e
