// The one-line field editor: insert and overwrite modes, the mode text, and
// the keys that end an edit.
#include "screen/line_editor.hpp"

#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace screen {

namespace {

constexpr char insert_text[] = " Insert Mode  ";
constexpr char overwrite_text[] = "Overwrite Mode";
constexpr char status_blanks[] = "              ";
static_assert(sizeof insert_text == sizeof overwrite_text && sizeof insert_text == 15);
static_assert(sizeof status_blanks == sizeof insert_text);

struct Field {
    int row, col, width;
    char* text;
    int pos;
    bool first_key;
};

void show_status() {
    const Profile& p = toolkit().profile;
    put_text(p.status_row, p.status_col, p.status_reverse ? reverse_attr() : intense_attr(),
             toolkit().insert_mode ? insert_text : overwrite_text);
}

void erase_status() {
    const Profile& p = toolkit().profile;
    put_text(p.status_row, p.status_col, p.status_reverse ? reverse_attr() : normal_attr(),
             status_blanks);
}

void draw_field(const Field& f) {
    set_cursor(f.row, f.col);
    put_char_attr(' ', reverse_attr(), f.width);
    put_text(f.row, f.col, reverse_attr(), f.text);
}

int length(const Field& f) {
    return static_cast<int>(std::strlen(f.text));
}

// A cursor beyond the end of the text types into blanks: the gap becomes
// part of the text, so what the field shows is what the buffer holds.
void fill_gap(Field& f) {
    int len = length(f);
    if (f.pos <= len)
        return;
    std::memset(f.text + len, ' ', static_cast<std::size_t>(f.pos - len));
    f.text[f.pos] = '\0';
}

void type_char(Field& f, char c) {
    if (!toolkit().insert_mode && f.first_key) {
        f.text[0] = c;
        f.text[1] = '\0';
    } else {
        fill_gap(f);
        char* p = f.text + f.pos;
        if (toolkit().insert_mode) {
            // The text grows by one; a full field loses its last character.
            int end = f.pos;
            while (end < f.width - 1 && f.text[end])
                ++end;
            f.text[end] = '\0';
            std::memmove(p + 1, p, static_cast<std::size_t>(end - f.pos + 1));
        } else if (*p == '\0') {
            p[1] = '\0';
        }
        *p = c;
    }
    ++f.pos;
}

void remove_at(Field& f, int index) {
    char* p = f.text + index;
    std::memmove(p, p + 1, std::strlen(p + 1) + 1);
}

} // namespace

int edit_field(int row, int col, int width, char* text, const char* help_topic) {
    if (width < 1 || !text)
        return key::enter;
    Field f{row, col, width, text, 0, true};
    if (static_cast<int>(strnlen(text, static_cast<std::size_t>(width) + 1)) > width)
        text[width] = '\0';

    int result = 0;
    bool done = false;
    while (!done) {
        show_status();
        draw_field(f);
        set_cursor(row, col + f.pos);
        int k = read_key();
        // Letters 128-254 (accented, Greek, lines) are typed like the rest.
        if ((k >= 32 && k <= 126) || (k >= 128 && k <= 254)) {
            type_char(f, static_cast<char>(k));
        } else {
            switch (k) {
            case key::backspace:
                // Beyond the end of the text there is nothing to remove.
                if (f.pos > 0 && f.pos <= length(f))
                    remove_at(f, f.pos - 1);
                if (f.pos > 0)
                    --f.pos;
                break;
            case key::del:
                if (f.pos < length(f))
                    remove_at(f, f.pos);
                break;
            case key::left:
                --f.pos;
                break;
            case key::right:
                ++f.pos;
                break;
            case key::ins:
                toolkit().insert_mode = !toolkit().insert_mode;
                break;
            case key::f1:
                show_help(help_topic);
                break;
            default:
                result = k;
                done = true;
                break;
            }
        }
        if (f.pos >= width) {
            result = key::enter;
            done = true;
        } else if (f.pos < 0) {
            f.pos = 0;
        }
        f.first_key = false;
    }
    erase_status();
    return result;
}

} // namespace screen
