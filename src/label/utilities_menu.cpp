// The utilities menu: display kind and colours.
#include "label/display.hpp"
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "screen/color_chart.hpp"
#include "screen/popup_menu.hpp"

#include <cstring>

namespace label {

namespace {

// Item 1 shows the display kind from its 16th character on.
char display_item[] = " Display Is Now Color ";
constexpr int display_word_at = 16;

const char* const items[] = {" Exit To Main Menu ", display_item,       " Normal Display",
                             " Reverse Display",    " Intense Display", nullptr};
const char* const descriptions[] = {
    "Return to main program menu",
    "Do you wish to display in color or black/white (even if using color monitor)",
    "Choose colors for normal text display",
    "Choose colors for input & warning messages",
    "Choose colors to use for items of interest",
};

void edit_attribute(std::int16_t* pair, const char* label) {
    Display& t = display();
    screen::show_color_chart();
    int k = color_column(t.display_kind);
    pair[k] = static_cast<std::int16_t>(
        screen::edit_color(pair[k], label, k == 1 ? "Color " : "B/W ", "color"));
}

} // namespace

void utilities_menu() {
    Display& t = display();
    int current = 1;
    for (;;) {
        std::strcpy(display_item + display_word_at,
                    t.display_kind == DisplayKind::colour ? "Color" : "B/W");
        int result = run_menu(11, 45, current, items, descriptions, "Utilities Menu");
        switch (result) {
        case 1:
            t.display_kind = t.display_kind == DisplayKind::colour ? DisplayKind::monochrome
                                                                   : DisplayKind::colour;
            break;
        case 2:
            edit_attribute(t.colors.normal, "Normal ");
            break;
        case 3:
            edit_attribute(t.colors.reverse, "Reverse ");
            break;
        case 4:
            edit_attribute(t.colors.intense, "Intense ");
            break;
        case screen::menu_help:
            screen::show_help("utilab");
            break;
        default:
            break;
        }
        draw_title_screen();
        reshow_record();
        paint_main_screen();
        if (result == 0 || result == screen::menu_esc)
            return;
        current = result;
    }
}

} // namespace label
