/*
 * Paints the fixed parts of the screen in two stages. draw_title_screen clears everything and
 * draws the outer frame, the title and the two bottom lines; paint_main_screen then repaints areas
 * inside that frame without redrawing it, so the title screen has to come first. Both read the
 * mode from the settings, which picks the title and the windows painted.
 */
#include "label/main_screen.hpp"

#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

namespace {

constexpr const char* label_title = "Label Printing Program";
constexpr const char* envelope_title = "Envelope Printing Program";
// True in a menu and in a field alike, since the line editor's mode text
// ("Overwrite Mode" at (23, 3)-(23, 16)) shows beside it while a prompt is
// edited; short enough to stand well apart from it.
constexpr const char* usage_notice = "Enter Accepts, Esc Goes Back";
constexpr const char* version_line = "Esc=Exit      Version 1.0 - 08/11/89      F1=Help";

// Centres on column 39: the 49-character version line starts at 39 - 24 = 15 and ends in column
// 63.
void put_centred_like_version(int row, const char* text) {
    int length = static_cast<int>(std::strlen(text));
    screen::put_text(row, 39 - length / 2, screen::intense_attr(), text);
}

void draw_data_window_frame() {
    screen::draw_box(13, 1, 21, 78, screen::intense_attr(), 1, 0, nullptr);
    screen::put_text(13, 4, screen::normal_attr(), "Data File");
}

} // namespace

void clear_row(int row, int first, int last) {
    screen::set_cursor(row, first);
    screen::put_char_attr(' ', screen::normal_attr(), last - first + 1);
}

void draw_title_screen() {
    int intense = screen::intense_attr();
    screen::clear_screen(screen::normal_attr());
    screen::draw_box(0, 0, 2, 79, intense, 2, 0, nullptr);
    screen::draw_box(2, 0, 22, 79, intense, 2, 0, nullptr);
    screen::put_spaced(1, 0, 79, intense,
                       settings().mode == Mode::label ? label_title : envelope_title);
    // Row 2 is the bottom of one box and the top of the other, so its two end cells are
    // overwritten once both are drawn.
    screen::set_cursor(2, 0);
    screen::put_char_attr(0xCC, intense, 1);
    screen::set_cursor(2, 79);
    screen::put_char_attr(0xB9, intense, 1);
    draw_data_window_frame();
    put_centred_like_version(23, usage_notice);
    put_centred_like_version(24, version_line);
}

void paint_main_screen() {
    int normal = screen::normal_attr();
    int intense = screen::intense_attr();
    for (int row = 3; row <= 11; ++row)
        clear_row(row, 1, 78);
    screen::put_text(3, 2, normal, "Printer Destination:");
    screen::put_text(3, 23, normal, settings().printer_destination);
    screen::put_text(4, 2, normal, "Data File Drive:\\Path\\File:");
    // The open stream decides, not the stored name, which is kept even when opening failed.
    screen::put_text(4, 31, normal, data_file_open() ? data_file_name() : "--Manual Entry Mode--");
    screen::draw_box(5, 1, 11, 39, intense, 1, 0, nullptr);
    screen::draw_box(5, 40, 11, 78, intense, 1, 0, nullptr);
    if (settings().mode == Mode::label)
        paint_label_windows();
    else
        paint_envelope_windows();
    draw_data_window_frame();
    // Column 64 is the first one right of the version line, so both centred texts survive.
    clear_row(23, 64, 77);
    clear_row(24, 64, 77);
}

} // namespace label
