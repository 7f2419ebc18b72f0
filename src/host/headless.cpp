/*
 * Stands in for keyboard and screen in tests. The push and type functions queue scripted keys,
 * which the key source hands out in order, and the text, character and attribute readers look
 * straight into video memory. headless_start must come before the script is queued, because it
 * empties the queue.
 */
#include "host/headless.hpp"

#include "host/cp437.hpp"
#include "host/private/backend_state.hpp"
#include "host/utf8.hpp"
#include "host/video_memory.hpp"

#include <deque>

namespace host {

namespace {
struct ScriptedKey {
    Key key;
    char32_t character = 0; // 0: the one its code page 437 code stands for
    std::function<void()> when_read;
};

struct HeadlessState {
    std::deque<ScriptedKey> keys;
    // The character of the key read last, set by next_key and given out by taken_character.
    char32_t taken = 0;
};
HeadlessState headless;

bool on_screen(int row, int col) {
    return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

// What a test reads off the screen in code page 437.
unsigned char code_shown(char32_t glyph) {
    int code = cp437_code(glyph);
    return static_cast<unsigned char>(code < 0 ? '?' : code);
}

// The script: a program that waits for a key it does not have fails the
// test instead of hanging.
struct HeadlessKeys final : KeySource {
    bool next_key(Key* key, int) override {
        if (headless.keys.empty())
            throw HeadlessKeysExhausted();
        // Taken off the queue before when_read runs, so the callback sees the queue without this
        // key and can push more.
        ScriptedKey next = std::move(headless.keys.front());
        headless.keys.pop_front();
        if (next.when_read)
            next.when_read();
        *key = next.key;
        headless.taken = next.character ? next.character : KeySource::taken_character(next.key);
        return true;
    }
    // Only a look: the key stays queued and its when_read does not run.
    bool key_waiting(Key* key, bool) override {
        if (headless.keys.empty())
            return false;
        *key = headless.keys.front().key;
        return true;
    }
    char32_t taken_character(Key) override { return headless.taken; }
    int input_fd() override { return -1; }
    // Otherwise the wait every key source has, on the descriptor alone.
    int wait_key_or_fd(int fd, int timeout_ms) override {
        // With no keys, no descriptor and no time limit, nothing could end this wait.
        if (headless.keys.empty() && fd < 0 && timeout_ms < 0)
            throw HeadlessKeysExhausted();
        return KeySource::wait_key_or_fd(fd, timeout_ms);
    }
};
} // namespace

KeySource& headless_keys() {
    static HeadlessKeys source;
    return source;
}

void headless_start() {
    // The running screen is shut down first, before the backend is switched and video memory
    // reset.
    screen_shutdown();
    backend_state().backend = Backend::headless;
    backend_state().colours = true;
    headless.keys.clear();
    reset_video();
    // The headless screen is video memory itself: no display adapter, so no
    // frames to time.
    use_key_source(headless_keys());
}

void headless_push(Key key) {
    headless.keys.push_back({key, 0, {}});
}

void headless_push(std::initializer_list<Key> keys) {
    for (Key key : keys)
        headless.keys.push_back({key, 0, {}});
}

void headless_push(Key key, std::function<void()> when_read) {
    headless.keys.push_back({key, 0, std::move(when_read)});
}

void headless_type_unicode(std::u32string_view text) {
    for (char32_t c : text) {
        int code = cp437_code(c);
        // A character with a code page 437 code arrives as that code, others as keys::Unicode;
        // both carry the character itself. For example, U+00E9 is pushed as code 82h together with
        // U+00E9.
        Key key = code >= 0 ? keys::ch(static_cast<unsigned char>(code)) : keys::Unicode;
        headless.keys.push_back({key, c, {}});
    }
}

void headless_type(const std::string& text) {
    // Each byte is one key, taken as a code page 437 code: a letter that takes two bytes in UTF-8
    // would become two keys.
    for (unsigned char c : text)
        headless.keys.push_back({keys::ch(c), 0, {}});
}

int headless_pending() {
    return static_cast<int>(headless.keys.size());
}

std::string headless_text(int row, int first, int last) {
    std::string text;
    // Both ends are included. Columns off the screen add nothing, so the text can be shorter than
    // the range asked for.
    for (int col = first; col <= last; ++col)
        if (on_screen(row, col))
            text += static_cast<char>(code_shown(headless_glyph(row, col)));
    return text;
}

unsigned headless_char(int row, int col) {
    // 0 off the screen; a glyph without a code page 437 code reads as a question mark.
    return on_screen(row, col) ? code_shown(headless_glyph(row, col)) : 0;
}

unsigned headless_attr(int row, int col) {
    return on_screen(row, col) ? video().cells[row * screen_cols + col].attr : 0;
}

char32_t headless_glyph(int row, int col) {
    return on_screen(row, col) ? video().cells[row * screen_cols + col].ch : 0;
}

std::string headless_utf8(int row, int first, int last) {
    std::string text;
    // Unlike headless_text, this keeps characters that code page 437 lacks.
    for (int col = first; col <= last; ++col)
        if (on_screen(row, col))
            utf8_append(text, headless_glyph(row, col));
    return text;
}

} // namespace host
