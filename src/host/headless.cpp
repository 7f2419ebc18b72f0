#include "host/headless.hpp"

#include "host/private/backend_state.hpp"
#include "host/video_memory.hpp"

#include <deque>

namespace host {

namespace {
struct HeadlessState {
    std::deque<KeyEvent> keys;
};
HeadlessState headless;

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}
} // namespace

void headless_start() {
    terminal_stop();
    backend_state().backend = Backend::headless;
    backend_state().colours = true;
    headless.keys.clear();
    reset_video();
}

void headless_push(KeyEvent key) {
    headless.keys.push_back(key);
}

void headless_push(std::initializer_list<KeyEvent> keys) {
    for (KeyEvent key : keys)
        headless.keys.push_back(key);
}

void headless_type(const std::string& text) {
    for (unsigned char c : text)
        headless.keys.push_back(keys::ch(c));
}

int headless_pending() {
    return static_cast<int>(headless.keys.size());
}

bool headless_next_key(KeyEvent* key, bool remove) {
    if (headless.keys.empty())
        return false;
    *key = headless.keys.front();
    if (remove)
        headless.keys.pop_front();
    return true;
}

std::string headless_text(int row, int first, int last) {
    std::string text;
    for (int col = first; col <= last; ++col)
        if (on_screen(row, col))
            text += static_cast<char>(cell_char(video().cells[row * screen_cols + col]));
    return text;
}

unsigned headless_char(int row, int col) {
    return on_screen(row, col) ? cell_char(video().cells[row * screen_cols + col]) : 0;
}

unsigned headless_attr(int row, int col) {
    return on_screen(row, col) ? cell_attr(video().cells[row * screen_cols + col]) : 0;
}

} // namespace host
