// A title with one blank on each side, as both box titles show it.
#pragma once

#include "host/video_memory.hpp"

#include <cstring>

namespace screen {

struct FramedTitle {
    char text[host::screen_cols + 3];
    int title_length; // without the blanks
};

inline FramedTitle framed_title(const char* title) {
    FramedTitle f{};
    f.title_length = static_cast<int>(strnlen(title, host::screen_cols));
    f.text[0] = ' ';
    std::memcpy(f.text + 1, title, static_cast<std::size_t>(f.title_length));
    f.text[f.title_length + 1] = ' ';
    f.text[f.title_length + 2] = '\0';
    return f;
}

} // namespace screen
