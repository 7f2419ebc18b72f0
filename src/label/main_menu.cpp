// The main menus of both modes and manual input.
#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "label/printing.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

namespace {

// An item's place here is its case number in main_menu_action, so this list, the envelope list and
// both sets of descriptions must keep the same order.
const char* const label_items[] = {
    " Exit",         " Data File Name",        " View Records In Data File",
    " Manual Input", " One Page Labels Print", " Print Labels Using Data File ",
    " Setup Menu",   " Utilities Menu",        nullptr};
const char* const label_descriptions[] = {
    "Return to your operating system prompt",
    "Enter the name of the word processing file to use",
    "Examine data file and move through records",
    "Enter the manual input mode",
    "Print a single sample page of labels using address window",
    "Print labels using address window and data file",
    "Enter address source, margins, ",
    "Change colors, save setups, & other utility functions",
};

const char* const envelope_items[] = {
    " Exit",         " Data File Name",     " View Records In Data File",
    " Manual Input", " One Envelope Print", " Print Envelopes Using Data File ",
    " Setup Menu",   " Utilities Menu",     nullptr};
const char* const envelope_descriptions[] = {
    "Return to your operating system prompt",
    "Enter the name of the word processing file to use",
    "Examine data file and move through records",
    "Enter manual input mode",
    "Print one envelope as shown in the address windows",
    "Print envelopes using data file and range of records",
    "Setup envelope layout, read & save options files",
    "Set colors, display type & other utility functions",
};

void clear_data_window() {
    for (int row = 14; row <= 20; ++row)
        clear_row(row, 2, 77);
}

// The actions both main menus share; item is the popup's result.
void main_menu_action(int item, const char* help_topic) {
    // The mode in the settings decides what items 4 and 5 print, not which of the two menus was
    // shown.
    bool labels = settings().mode == Mode::label;
    switch (item) {
    case 1:
        clear_data_window();
        ask_data_file();
        break;
    case 2:
        view_records();
        break;
    case 3:
        manual_input();
        break;
    case 4:
        labels ? print_sample_page() : print_one_envelope();
        // Called however the printing ended, also when it stopped early.
        show_print_totals();
        break;
    case 5:
        labels ? print_label_run() : print_envelope_run();
        show_print_totals();
        break;
    case 6:
        setup_loop();
        break;
    case 7:
        utilities_menu();
        break;
    case screen::menu_help:
        screen::show_help(help_topic);
        break;
    // Exit, item 0, has no case of its own: nothing is done here, and main_menu hands the result
    // to its caller.
    default:
        break;
    }
}

// Shows the menu once and returns the choice after its action has run; repeating the menu is left
// to the caller.
int main_menu(int current, const char* const* items, const char* const* descriptions,
              const char* help_topic) {
    paint_main_screen();
    int result = run_menu(11, 44, current, items, descriptions, "Main Menu");
    main_menu_action(result, help_topic);
    return result;
}

} // namespace

int run_menu(int row, int col, int current, const char* const* items,
             const char* const* descriptions, const char* title) {
    return screen::popup_menu(row, col, screen::normal_attr(), screen::reverse_attr(),
                              screen::intense_attr(), 23, current, items, descriptions, title);
}

int label_main_menu(int current) {
    return main_menu(current, label_items, label_descriptions, "mainlabl");
}

int envelope_main_menu(int current) {
    return main_menu(current, envelope_items, envelope_descriptions, "mainenvl");
}

// Closing the data file comes first because printing depends on it: with none open, label lines
// print as typed, without expanding field references, and a run goes ahead without asking for a
// range of records.
void manual_input() {
    close_merge_file();
    paint_main_screen();
    clear_data_window();
    if (settings().mode == Mode::label) {
        edit_prefix_lines();
        edit_address_lines();
    } else {
        edit_from_address();
        edit_to_address();
    }
}

// Edits a copy of the setting's first width characters, so buffer needs room for at least width +
// 1. The setting itself is left alone; the caller stores the buffer when take comes back true.
int edit_copy(int row, int col, int width, const char* setting, char* buffer, const char* topic,
              bool* take) {
    std::size_t length = std::strlen(setting);
    std::size_t cut = length < static_cast<std::size_t>(width) ? length : width;
    std::memcpy(buffer, setting, cut);
    buffer[cut] = '\0';
    int key = screen::edit_field(row, col, width, buffer, topic);
    // A setting longer than the field must not lose its tail just by being looked at. With 60
    // characters in a field of 49, an unchanged copy gives take = false and the last 11 survive;
    // once the copy is changed, it replaces the whole setting.
    bool untouched = std::strlen(buffer) == cut && std::memcmp(buffer, setting, cut) == 0;
    *take = key != screen::key::esc && !(length > cut && untouched);
    return key;
}

} // namespace label
