#include "dialer/settings_table.hpp"

#include "screen/primitives.hpp"
#include "serial/serial_port.hpp"

namespace dialer {

namespace {

template <auto Field> char* text_of() {
    return settings().*Field;
}
template <auto Field> long number_of() {
    return settings().*Field;
}
template <auto Field> void set_number_of(long value) {
    settings().*Field = static_cast<std::int16_t>(value);
}
template <auto Field> long color_of() {
    return settings().colors.*Field;
}
template <auto Field> void set_color_of(long value) {
    settings().colors.*Field = static_cast<std::int16_t>(value);
}

template <auto Field>
constexpr DialerSetting text(const char* name, int capacity, char option, int line,
                             ConfigCheck check = ConfigCheck::any) {
    return {name, capacity, option, line, check, text_of<Field>, nullptr, nullptr};
}
template <auto Field>
constexpr DialerSetting number(const char* name, int kept, char option, int line,
                               ConfigCheck check = ConfigCheck::any) {
    return {name, kept, option, line, check, nullptr, number_of<Field>, set_number_of<Field>};
}
// The colours take no option of their own: -V sets all three from letters.
template <auto Field> constexpr DialerSetting color(const char* name, int line) {
    return {name,
            text_capacity,
            0,
            line,
            ConfigCheck::any,
            nullptr,
            color_of<Field>,
            set_color_of<Field>};
}

// What is written is the speed the port's UART reads back; what is set is
// the current line setting's, which read_config hands to the UART.
long speed() {
    return static_cast<long>(serial::serial_get_line(settings().port).speed);
}
void set_speed(long value) {
    serial::current_line().speed = value > 0 ? static_cast<std::uint32_t>(value) : 0;
}

// A speed as written: blanks, an optional sign and the leading digits, as
// wide as the fastest ports need; the 16-bit conversion of the other
// numbers would turn 115200 into 49664. Past eight digits it is no speed.
long speed_value(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < 100000000)
            value = value * 10 + (*p - '0');
    return negative ? -value : value;
}

bool is_table_speed(long number) {
    return number > 0 && serial::speed_in_table(static_cast<std::uint32_t>(number));
}

long number_value(const DialerSetting& setting, const char* text) {
    return setting.check == ConfigCheck::speed ? speed_value(text) : screen::decimal_value(text);
}

using S = DialerSettings;
const DialerSetting table[setting_count] = {
    number<&S::port>("port", 1, 'P', 1, ConfigCheck::port),
    // Six characters, for the speeds past 57600.
    {"speed", 6, 'S', 2, ConfigCheck::speed, nullptr, speed, set_speed},
    number<&S::format_choice>("format_choice", 1, 'M', 3, ConfigCheck::format_choice),
    text<&S::local_area_code>("local_area_code", area_code_capacity, 'L', 4,
                              ConfigCheck::area_code),
    text<&S::access_number>("access_number", text_capacity, 'A', 5),
    text<&S::charge_number>("charge_number", text_capacity, 'C', 6),
    text<&S::business_phone>("business_phone", text_capacity, 'B', 7),
    text<&S::home_phone>("home_phone", text_capacity, 'H', 8),
    text<&S::other_phone>("other_phone", text_capacity, 'X', 9),
    color<&ColorSet::normal>("normal_color", 10),
    color<&ColorSet::reverse>("reverse_color", 11),
    color<&ColorSet::intense>("intense_color", 12),
    number<&S::echo_on>("echo_on", text_capacity, 0, 13),
    text<&S::reset_command>("reset_command", text_capacity, 'Z', 14),
    text<&S::dial_command>("dial_command", text_capacity, 'O', 15),
    text<&S::answer_command>("answer_command", text_capacity, 'W', 16),
    // After the sixteen lines a file of the older layout has, which then
    // reads as the dumb terminal with ZModem auto-start on.
    text<&S::emulation>("emulation", 1, 'T', 17, ConfigCheck::emulation),
    number<&S::zmodem_autostart>("zmodem_autostart", text_capacity, 0, 18),
};

} // namespace

const DialerSetting& dialer_setting(SettingId id) {
    return table[static_cast<int>(id)];
}

const DialerSetting* setting_for_option(char letter) {
    for (const DialerSetting& s : table)
        if (s.option != 0 && s.option == letter)
            return &s;
    return nullptr;
}

void store_setting(const DialerSetting& setting, const char* value) {
    if (setting.text)
        copy_setting(setting.text(), setting.capacity, value);
    else
        setting.set_number(number_value(setting, value));
}

bool option_value_passes(const DialerSetting& setting, const char* value) {
    return setting.check != ConfigCheck::speed || is_table_speed(speed_value(value));
}

bool config_value_passes(const DialerSetting& setting, const char* kept, int count) {
    if (count == 0)
        return false;
    long number = number_value(setting, kept);
    switch (setting.check) {
    case ConfigCheck::any:
        return true;
    case ConfigCheck::port:
        return number == 1 || number == 2;
    case ConfigCheck::speed:
        return is_table_speed(number);
    case ConfigCheck::format_choice:
        return number >= 0 && number <= 2;
    case ConfigCheck::area_code:
        return count == setting.capacity && number > 100;
    case ConfigCheck::emulation:
        return kept[0] == 'D' || kept[0] == 'A' || kept[0] == 'U';
    }
    return false;
}

} // namespace dialer
