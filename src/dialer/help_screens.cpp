// The built-in help screens: five topics with a text, a "No Help For" notice
// for every other topic.
#include "dialer/dialer.hpp"

#include "host/console.hpp"
#include "screen/primitives.hpp"

#include <cstring>
#include <vector>

namespace dialer {

namespace {

// The pieces are printed with nothing put between them, so each carries its own line breaks: a
// leading one starts its line, and a trailing one leaves a blank line before the next piece. The
// closing nullptr stops the loop in show_help, which would otherwise run past the array.
const char* const main_help[] = {
    "\n\r\r\nHighlight the line and press Enter or press the highlighted letter to",
    "\n\rExecute the command.\n\r",
    "\n\rDial Phone Using Modem: Moves you to the Dial Functions Menu to dial",
    "\n\r                        Home/Business/Other phone for the Name queried.\n\r",
    "\n\rHang-up Modem:          Disconnects the modem so you can talk on the",
    "\n\r                        phone.  You must pick up the phone receiver first.\n\r",
    "\n\rAuto Answer:            Used when you are waiting for a call from another",
    "\n\r                        modem.  Not for voice communications.\n\r",
    "\n\rTerminal Mode:          Moves you to Terminal Mode Menu so you can call",
    "\n\r                        other computers, such as a Home Office Main Frame.\n\r",
    "\n\rModify Program Setup:   Lets you choose hardware options.  See Manual.\n\r",
    "\n\rExit:                   Return to Vantor Query or DOS.",
    nullptr,
};

// Makes 22 line feeds, as many as the rows of show_help's window (1 to 22), so a line added here
// needs another taken out.
const char* const dial_help[] = {
    "\n\r\n\rHighlight the item and press Enter to change the information.\n\r",
    "\n\rLocal Area Code: Enter your local area code so the System will know not",
    "\n\r                 to use it for local numbers.\n\r",
    "\n\rAccess Number:   The number(s) preceeding the area code when you call",
    "\n\r                 long distance.  See manual for MCI/Sprint type access.\n\r",
    "\n\rCharge Number:   The number, including PIN number you use if you don't",
    "\n\r                 have 'Dial 1' type access to alternative carriers.\n\r",
    "\n\rBusiness Phone:  This number is 'passed' from the Query Module for the",
    "\n\r                 name being accessed.\n\r",
    "\n\rHome Phone:      This number is also 'passed' from the Query Module.\n\r",
    "\n\rOther Phone:     Highlight this and press Enter to dial a number not",
    "\n\r                 shown.\n\r",
    "\n\rChanging a number here does not change the number in the Name record.\n\r",
    nullptr,
};

const char* const localask_help[] = {
    "\n\rIf the local area code matches the dialed area code, and it is",
    "\n\rnot a local number (i.e., same area code but far away), then a",
    "\n\rlong distance prefix (e.g., 1-) is sometimes needed.\n\r",
    "\n\rIf you need the long distance access, answer <No> for NOT a",
    "\n\rlocal call.\n\r",
    "\n\rIf the number is within your local dialing area, answer <Yes>.",
    nullptr,
};

// Makes 20 line feeds of the window's 22 rows. choose_protocol shows this topic too, when help is
// asked for in its menu.
const char* const terminal_help[] = {
    "\n\rF1:  Pressed for this help.\n\r",
    "\n\rF2:  Removes bottom window.  Press again to split screen again.\n\r",
    "\n\rF3:  Use to send files in Xmodem (error correcting) protocol.\n\r",
    "\n\rF4:  Use to receive files from another computer in Xmodem protocol.\n\r",
    "\n\rF5:  Press this if you are getting double letters when you type.\n\r",
    "\n\rF6:  Capture allows you to send everything which is written in the modem",
    "\n\r     window to a file or the printer.  Name the file PRN to send to printer.",
    "\n\rF7:  Lets you dial a number while in Terminal Mode.  Other Number is useful.",
    "\n\rF8:  Hang-up the modem and break the connection with the remote computer.\n\r",
    "\n\rF9:  Puts modem into auto answer mode to wait for another computer to call.\n\r",
    "\n\rF10: Return to Command Menu.\n\r",
    "\n\rCTRL-BREAK: Sends a BREAK signal thru the modem to the receiving modem.",
    nullptr,
};

// The triple 0F,70,0F is also what derive_colors makes of the attribute 0F: 0F ^ 7F = 70 for the
// bar and 0F | 08 = 0F for the highlight. With 22 line feeds this text, like dial_help, takes up
// the window's rows.
const char* const config_help[] = {
    "\n\rModem Port:            Press Enter to switch between COM1 & COM2.\n\r",
    "\n\rSpeed (Baud Rate):     Press Enter to switch among the various speeds.\n\r",
    "\n\rParity/Data/Stop Bits: Press Enter to switch among the various choices.",
    "\n\r                       (None,8,1) is the usual choice.\n\r",
    "\n\rReset Modem:           This is the command which disconnects the modem",
    "\n\r                       so you can talk on the phone.   +++ATZ is for all",
    "\n\r                       Hayes compatible modems.\n",
    "\n\rDial Command:          ATDT is the command for Hayes compatibles.\n\r",
    "\n\rAnswer Command:        This is the command which sets the modem into auto",
    "\n\r                       answer mode. ATS0=1 is the Hayes command. (ATS Zero)\n\r",
    "\n\rColor Set:             Press enter choose the colors from the chart.  The",
    "\n\r                       first number is the Normal background/forground",
    "\n\r                       combination.  The second is the highlighted menu",
    "\n\r                       bar and the third to highlight the menu selections.",
    "\n\r                       Use 0F,70,0F for MONOCHROME screens.\n\r",
    nullptr,
};

struct HelpTopic {
    const char* name;
    const char* const* pieces;
};

// An array is shown only once it has a row here. The order is free, as the names differ and are
// compared one by one.
const HelpTopic help_topics[] = {
    {"config", config_help},     {"dial", dial_help},         {"main", main_help},
    {"terminal", terminal_help}, {"localask", localask_help},
};

// The match is exact, case included. The topic must not be null, since strcmp reads it; show_help
// sees to that before calling.
const char* const* find_topic(const char* topic) {
    for (const HelpTopic& t : help_topics)
        if (std::strcmp(t.name, topic) == 0)
            return t.pieces;
    return nullptr;
}

} // namespace

// Takes over the screen until a key is read, then puts back what was there, so that a caller such
// as choose_protocol can simply carry on. program_entry also installs it as the toolkit's help
// function, which ties its signature to that hook.
void show_help(const char* topic) {
    if (!topic)
        topic = "";
    // The corners copied are inclusive: rows 0-24 by columns 0-79 make 25 * 80 = 2000 cells. Row
    // 24 lies below the box but is kept too.
    std::vector<host::Cell> saved_screen(80 * 25);
    copy_cells_out(0, 0, 24, 79, saved_screen.data());
    // Must be read before set_text_window below, or the help's own window would be what is
    // restored.
    TextState kept = get_text_state();

    screen::draw_box(0, 0, 23, 79, intense_color(), 2, ' ', "Help");
    // The 24 characters of the footer fill columns 28-51 of the box's bottom row, which leaves 28
    // columns on either side.
    screen::set_cursor(23, 28);
    host::console_write(" Press Esc To Exit Help \r\n");
    set_text_window(1, 2, 22, 77);
    clear_text_window();
    if (const char* const* pieces = find_topic(topic)) {
        // Each piece goes in as an argument and not as the format, so a percent sign in a help
        // text prints as itself.
        for (; *pieces; ++pieces)
            text_print("%s", *pieces);
    } else {
        text_print("\n\r\n\rNo Help For %s", topic);
    }
    // Holds the help on the screen; the key's value is dropped and does not reach the caller.
    screen::read_key();

    copy_cells_in(0, 0, 24, 79, saved_screen.data());
    restore_text_state(kept);
}

} // namespace dialer
