// The setup menus of both modes and the printer destination prompt.
#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "label/options_file.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>
#include <cstring>

namespace label {

namespace {

// The last item of both shows the setting from its 28th character on.
char field_names_item[] = " Header Row Of Field Names  No ";
constexpr int field_names_word_at = 28;
constexpr const char* field_names_description =
    "First Record Holds Field Names (not printed; address lines may say <City>)";

const char* const label_items[] = {" Exit To Main Menu",
                                   " Move To A Record In Data File",
                                   " Layout Of Labels Page Menu",
                                   " Prefix Lines Setup",
                                   " Address Lines Setup",
                                   " Where To Send Printed Output",
                                   " Read Options From A Saved File ",
                                   " Save Current Options In A File ",
                                   " Output Page: Pitch And Paper",
                                   field_names_item,
                                   nullptr};
const char* const label_descriptions[] = {
    "Return to the main program menu",
    "Reposition data file to a different record number",
    "Be able to enter the size of labels, margins, etc.",
    "Printer control codes sent before each line",
    "Tell program how to address the labels",
    "Select name of printer destination file (usually LPT1)",
    "Read options settings for margins, addresses, colors, etc from a file",
    "Save margins, address blocks, colors, etc in an options file",
    "Characters and lines per inch, paper size and orientation, font for PDF",
    field_names_description,
};

const char* const envelope_items[] = {" Exit To Main Menu",
                                      " Move To A Record In Data File",
                                      " Layout Of Envelope Menu",
                                      " 'From' Address Setup",
                                      " 'To' Address Setup",
                                      " Printer Destination Name ",
                                      " Read Options From A Saved File ",
                                      " Save Current Options To A File ",
                                      " Output Page: Pitch And Paper",
                                      field_names_item,
                                      nullptr};
const char* const envelope_descriptions[] = {
    "Leave this menu and return to main program menu",
    "Reposition data file to a different record number",
    "Be able to enter size and margins of the envelope",
    "Be able to print your own return address or leave blank",
    "Tell program how to address the envelope",
    "Select name of printer destination file (Usually LPT1)",
    "Read option settings for margins, addresses, colors, etc from a file",
    "Save margins, addresses, colors, etc in an options file",
    "Characters and lines per inch, envelope size and orientation, font for PDF",
    field_names_description,
};

// The records are numbered again at once, and the windows follow.
void toggle_field_names() {
    char* setting = settings().field_names;
    set_text(settings().field_names, says_yes(setting) ? "NO" : "YES");
    use_field_names(says_yes(setting));
    paint_main_screen();
}

} // namespace

int setup_menu(int current) {
    bool labels = settings().mode == Mode::label;
    std::strcpy(field_names_item + field_names_word_at,
                says_yes(settings().field_names) ? "Yes" : "No ");
    int result = run_menu(11, 44, current, labels ? label_items : envelope_items,
                          labels ? label_descriptions : envelope_descriptions, "Setup Menu");
    switch (result) {
    case 1:
        // The address windows show the record moved to.
        move_to_record();
        paint_main_screen();
        break;
    case 2:
        labels ? label_layout_form() : envelope_layout_form();
        break;
    case 3:
        labels ? edit_prefix_lines() : edit_from_address();
        break;
    case 4:
        labels ? edit_address_lines() : edit_to_address();
        break;
    case 5:
        ask_printer_destination();
        break;
    case 6:
        if (ask_options_file(false) == 1) {
            load_options();
            use_field_names(says_yes(settings().field_names));
            paint_main_screen();
        }
        break;
    case 7:
        if (ask_options_file(true) == 1)
            save_options();
        break;
    case 8:
        page_form();
        break;
    case 9:
        toggle_field_names();
        break;
    case screen::menu_help:
        screen::show_help(labels ? "setupl" : "setupe");
        break;
    default:
        break;
    }
    return result;
}

void setup_loop() {
    int current = 0;
    do
        current = setup_menu(current);
    while (current != 0 && current != screen::menu_esc);
}

void ask_printer_destination() {
    char buffer[name_capacity + 1];
    char* destination = settings().printer_destination;
    screen::put_text(3, 2, screen::intense_attr(), "Printer Destination:");
    bool take;
    edit_copy(3, 23, 39, destination, buffer, "prtdest", &take);
    if (take) {
        screen::trim_right(buffer);
        for (char* p = buffer; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
        set_text(settings().printer_destination, buffer);
    }
    clear_row(3, 2, 77);
    screen::put_text(3, 2, screen::normal_attr(), "Printer Destination:");
    screen::put_text(3, 23, screen::normal_attr(), destination);
}

} // namespace label
