/*
 * Keeps the chosen emulation as one letter in the settings and translates between that letter, the
 * Emulation value and the strings of one table. A letter is found by searching the table, an
 * Emulation value by using it as the index. set_emulation tells the port nothing:
 * describe_terminal reads the setting afresh and passes it on.
 */
#include "dialer/emulation.hpp"

#include "dialer/private/ansi_terminal.hpp"
#include "dialer/private/terminal_zoom.hpp"
#include "serial/serial_port.hpp"

#include <cctype>

namespace dialer {

namespace {

struct EmulationName {
    char letter;
    const char* name;
    // Names every telnet server and bulletin-board program knows: "ansi"
    // gets ANSI art in code page 437, "xterm" colours, cursor keys and the
    // full-screen programs of a Unix host.
    const char* terminal_type;
};

// The rows stand in the enum's order, since the enum's value is the index. A new row also changes
// the 3 in emulation_for_letter and next_emulation.
const EmulationName names[] = {
    {'D', "Dumb", "dumb"},
    {'A', "ANSI (CP437)", "ansi"},
    {'U', "ANSI UTF-8", "xterm"},
};

const EmulationName& name_of(Emulation emulation) {
    return names[static_cast<int>(emulation)];
}

} // namespace

bool emulation_for_letter(char letter, Emulation* emulation) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int i = 0; i < 3; ++i)
        if (names[i].letter == upper) {
            if (emulation)
                *emulation = static_cast<Emulation>(i);
            return true;
        }
    return false;
}

Emulation current_emulation() {
    // Stays dumb for an unknown letter, because a failed lookup leaves its output alone.
    Emulation emulation = Emulation::dumb;
    emulation_for_letter(settings().emulation[0], &emulation);
    return emulation;
}

void set_emulation(Emulation emulation) {
    settings().emulation[0] = name_of(emulation).letter;
    settings().emulation[1] = '\0';
}

// From the last row, (2 + 1) % 3 gives 0, the first.
Emulation next_emulation(Emulation emulation) {
    return static_cast<Emulation>((static_cast<int>(emulation) + 1) % 3);
}

const char* emulation_name(Emulation emulation) {
    return name_of(emulation).name;
}

const char* emulation_terminal_type(Emulation emulation) {
    return name_of(emulation).terminal_type;
}

void describe_terminal(bool zoomed) {
    AnsiView view = zoomed ? full_screen_view() : modem_window_view();
    serial::serial_describe_terminal(port::TerminalDescription{
        emulation_terminal_type(current_emulation()), view.cols, view.rows});
}

} // namespace dialer
