// One table of the dialer settings that the command line, the configuration
// file and the dial menu share: each setting's name, its capacity, its option
// letter, its configuration line and the check a configuration value passes.
#pragma once

#include "dialer/dialer_state.hpp"

namespace dialer {

// In table order, which is the order of the configuration file's lines.
enum class SettingId {
    port,
    speed,
    format_choice,
    local_area_code,
    access_number,
    charge_number,
    business_phone,
    home_phone,
    other_phone,
    normal_color,
    reverse_color,
    intense_color,
    echo_on,
    reset_command,
    dial_command,
    answer_command,
    emulation,
    zmodem_autostart,
};
inline constexpr int setting_count = 18;

// What a configuration value must be to be taken, besides keeping at least
// one character: port 1 or 2, a speed of the speed table, format choice 0-2,
// an area code of exactly its capacity whose number is above 100, an
// emulation letter D, A or U.
enum class ConfigCheck { any, port, speed, format_choice, area_code, emulation };

struct DialerSetting {
    const char* name;
    // Text: the characters the setting holds. Number: the characters of its
    // configuration line that are kept.
    int capacity;
    char option;     // its command-line letter; 0 when it has none
    int config_line; // 1-18
    ConfigCheck check;
    char* (*text)(); // the text; nullptr for a number
    long (*number)();
    void (*set_number)(long value); // cut to the setting's 16 bits (the speed's 32)
};

const DialerSetting& dialer_setting(SettingId id);
// The setting the option letter (upper case) gives a value; nullptr when the
// letter names none.
const DialerSetting* setting_for_option(char letter);
// Stores an option or configuration value: a text cut to the capacity, a
// number by the standard text-to-integer conversion.
void store_setting(const DialerSetting& setting, const char* value);
// Whether a command-line value is taken: the speed must be one of the
// table's; the other options take anything.
bool option_value_passes(const DialerSetting& setting, const char* value);
// Whether a configuration line of count kept characters is taken.
bool config_value_passes(const DialerSetting& setting, const char* kept, int count);

// Every setting in table order.
template <typename Fn> void for_each_setting(Fn fn) {
    for (int i = 0; i < setting_count; ++i)
        fn(dialer_setting(static_cast<SettingId>(i)));
}

} // namespace dialer
