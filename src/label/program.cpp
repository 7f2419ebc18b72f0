/*
 * Runs the program from its arguments to the final cleared screen. The first argument picks the
 * mode, the second an options file and the third a data file. State is reset before the options
 * are loaded, and the data file is opened last, just before the menu loop takes over. That loop
 * ends only through a confirmed exit question.
 */
#include "label/program.hpp"

#include "helpview/help_request.hpp"
#include "label/display.hpp"
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "label/options_file.hpp"
#include "label/private/data_window.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>

namespace label {

namespace {

constexpr const char* default_options_file = "PELTAR.$Y$";

// The exit question; true when the answer is yes.
bool confirm_exit() {
    clear_row(12, 1, 78);
    screen::put_text(12, 20, screen::reverse_attr(), "Exit - Are You Sure (Y/N)? ");
    // Starts as N, so an answer left unchanged does not exit; the second byte holds the NUL.
    char answer[2] = "N";
    int key = screen::edit_field(12, 47, 1, answer, "exit");
    clear_row(12, 1, 78);
    return key != screen::key::esc && std::toupper(static_cast<unsigned char>(answer[0])) == 'Y';
}

} // namespace

void main_menu_loop() {
    int current = 1;
    for (;;) {
        // The mode is looked up on every round, so a change of mode brings up the other menu next.
        int result =
            settings().mode == Mode::label ? label_main_menu(current) : envelope_main_menu(current);
        // Esc and a result of 0 both lead to the exit question; any other result is the current
        // value for the next call.
        if (result == screen::menu_esc)
            result = 0;
        if (result != 0) {
            current = result;
            continue;
        }
        if (confirm_exit())
            return;
        current = 1;
    }
}

int run_peltar(int argc, const char* const* argv) {
    reset_display();
    screen::toolkit().show_help = helpview::show_help;
    screen::detect_display();

    // Only the first letter counts, in either case; a missing or empty argument gives NUL and is
    // refused below.
    char mode =
        argc > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(argv[1][0]))) : '\0';
    if (mode != 'L' && mode != 'E') {
        screen::put_text(24, 5, screen::reverse_attr(), "Option must be L or E");
        screen::wait_for_enter(24, 40);
        return 1;
    }

    reset_settings(mode == 'L' ? Mode::label : Mode::envelope);
    reset_merge_file();
    reset_data_window();
    reset_print_state();
    if (argc > 2) {
        // Room for the name and the ".$Y$" completion.
        char name[name_capacity + 6];
        set_text(name, argv[2]);
        // The check runs before the copy, so any completion it makes in name is stored too.
        set_text(settings().options_file, check_options_name(name) ? name : default_options_file);
    }
    load_options();
    draw_title_screen();
    // Set after load_options, so that a data file named on the command line wins over one from the
    // options.
    if (argc > 3)
        set_text(settings().data_file, argv[3]);
    open_merge_file(settings().data_file);

    main_menu_loop();

    screen::clear_screen(screen::normal_attr());
    screen::set_cursor(23, 0);
    return 0;
}

} // namespace label
