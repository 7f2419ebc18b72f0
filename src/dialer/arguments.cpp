// The command line: options -A -B -C -H -I -L -M -O -P -S -T -V -W -X -Z,
// in their order, each letter followed directly by its value.
#include "dialer/dialer.hpp"
#include "dialer/emulation.hpp"
#include "dialer/settings_table.hpp"

#include "host/plain_console.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace dialer {

namespace {

void per_user_files(const char* value) {
    DialerSettings& s = settings();
    char id[4] = {};
    for (int i = 0; i < 3 && value[i]; ++i)
        id[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(value[i])));
    std::snprintf(s.config_name, sizeof s.config_name, "NDIAL%s.CFG", id);
    std::snprintf(s.capture_name, sizeof s.capture_name, "DIARY%s.LOG", id);
    read_config();
}

// "\n", the whole argument, however long, and what is wrong with it.
void report(const char* argument, const char* fault) {
    host::plain_write("\n");
    host::plain_write(argument);
    host::plain_write(fault);
}

// Applies one option: nullptr, or what is wrong with it.
const char* apply_option(char letter, const char* value) {
    if (letter == 'I') {
        per_user_files(value);
        return nullptr;
    }
    if (letter == 'V') {
        parse_color_letters(value);
        return nullptr;
    }
    if (letter == 'T') {
        // The emulation is a letter the terminal must know: a faulty one
        // is no quiet dumb terminal.
        Emulation emulation;
        if (value[0] == '\0' || value[1] != '\0' || !emulation_for_letter(value[0], &emulation))
            return " : Unknown emulation (-TD Dumb, -TA ANSI, -TU ANSI UTF-8).";
        set_emulation(emulation);
        return nullptr;
    }
    const DialerSetting* setting = setting_for_option(letter);
    if (setting == nullptr)
        return " : Unknown option.";
    if (!option_value_passes(*setting, value))
        return " : Unknown speed.";
    store_setting(*setting, value);
    return nullptr;
}

} // namespace

int parse_arguments(int argc, char** argv) {
    int errors = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-') {
            report(argument, " : No 'dash' for this argument.");
            ++errors;
            continue;
        }
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[1])));
        const char* fault =
            argument[1] == '\0' ? " : Unknown option." : apply_option(letter, argument + 2);
        if (fault) {
            report(argument, fault);
            ++errors;
        }
    }
    if (errors > 0) {
        char line[96];
        std::snprintf(line, sizeof line, "\n%d Argument Error%s Encountered. Any Key Continues. ",
                      errors, errors > 1 ? "s" : "");
        host::plain_write(line);
        wait_key();
        host::plain_write("\n");
    }
    return static_cast<std::int16_t>(errors);
}

} // namespace dialer
