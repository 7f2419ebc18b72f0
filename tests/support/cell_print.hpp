// How a test failure shows a video memory cell: its character and attribute,
// not the bytes of the struct.
#pragma once

#include "host/video_memory.hpp"

#include <ios>
#include <ostream>

namespace host {

inline void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "U+" << std::hex << std::uppercase << static_cast<unsigned long>(cell.ch) << " in "
         << static_cast<unsigned>(cell.attr) << std::dec << std::nouppercase;
}

} // namespace host
