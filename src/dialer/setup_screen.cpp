// The setup screen: port, speed and data format cycled with Enter and put on
// the line at once; the three modem commands and the colours edited in
// fields. Everything reaches the configuration file when the program ends.
#include "dialer/dialer.hpp"
#include "dialer/settings_table.hpp"

#include "screen/color_chart.hpp"
#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "serial/serial_port.hpp"

#include <cstdio>
#include <cstring>

namespace dialer {

namespace {

constexpr const char* setup_title = "Serial Port & Modem Set Up Values";
constexpr int value_column = 28;
constexpr int edit_width = 40;
constexpr int help_item = 7;
constexpr int exit_item = 8;

// Labels of 26 characters; the value follows a blank.
const char* const value_labels[] = {
    " Modem Port              :", " Speed (Baud Rate)       :", " Parity/Data/Stop Bits   :",
    " Reset Modem Command     :", " Dial Modem Command      :", " Answer Modem Command    :",
    " Color Set (Norm,Rev,Hi) :",
};
constexpr int value_items = sizeof value_labels / sizeof value_labels[0];
static_assert(sizeof " Modem Port              :" == 27);

const char* const setup_descriptions[] = {
    "Only COM ports COM1 and COM2 are supported",
    "Speed (baud rate) for modems is usually 300, 1200, 2400, 4800, or 9600",
    "Parity, # of data bits, # of stop bits = (NONE,8,1) (ODD,7,1) (EVEN,7,1)",
    "The modem Reset command character string to use",
    "The modem Dial command character string to use",
    "The modem Answer command character string to use",
    "Colors for normal, reverse, and intense",
    "Help about the configuration setup",
    "Exit the configuration & defaults setup activity",
    nullptr,
};

// The three command strings: their setting, edit row and help topic.
struct CommandItem {
    SettingId setting;
    int row;
    const char* help_topic;
};
const CommandItem command_items[] = {
    {SettingId::reset_command, 17, "resetmod"},
    {SettingId::dial_command, 18, "dialmod"},
    {SettingId::answer_command, 19, "ansmod"},
};
constexpr int first_command_item = 3;
constexpr int color_item = 6;

struct SetupItems {
    char text[value_items][80];
    const char* items[10];
};

// Parity by bits 3 and 4 of the line-control byte (enabled, even).
const char* parity_name(std::uint8_t line_control) {
    static const char* const names[] = {"NONE", "ODD", "None", "EVEN"};
    return names[(line_control >> 3) & 3];
}

void color_text(char* buffer, std::size_t size) {
    std::snprintf(buffer, size, "%02X,%02X,%02X", normal_color() & 0xFFFF, reverse_color() & 0xFFFF,
                  intense_color() & 0xFFFF);
}

void build_items(SetupItems* s, const serial::LineSetting& setting) {
    char value[value_items][48];
    std::snprintf(value[0], sizeof value[0], "COM%d", settings().port);
    std::snprintf(value[1], sizeof value[1], "%u", setting.speed);
    std::snprintf(value[2], sizeof value[2], "(%s,%d,%d)", parity_name(setting.line_control),
                  (setting.line_control & 3) + 5, setting.line_control & 0x04 ? 2 : 1);
    for (int i = 0; i < 3; ++i)
        std::snprintf(value[first_command_item + i], sizeof value[0], "%s",
                      dialer_setting(command_items[i].setting).text());
    color_text(value[color_item], sizeof value[color_item]);
    for (int i = 0; i < value_items; ++i) {
        std::snprintf(s->text[i], sizeof s->text[i], "%s %.47s", value_labels[i], value[i]);
        s->items[i] = s->text[i];
    }
    s->items[help_item] = " Help";
    s->items[exit_item] = " ESC exits from set up, ENTER changes the highlighted value"
                          "                   ";
    s->items[9] = nullptr;
}
static_assert(sizeof " ESC exits from set up, ENTER changes the highlighted value"
                     "                   " == 79);

// A message about the port in the modem window, with the reason on its own
// line when the driver knows one.
void report_port(const char* format, int port) {
    use_modem_window();
    text_print(format, port);
    const std::string& reason = serial::serial_failure_text();
    if (!reason.empty())
        text_print("\r\n%s", reason.c_str());
    use_command_window();
}

// Enter on the port item: the other port, or back to this one when the
// other cannot be had. False when neither can be opened.
bool switch_port() {
    DialerSettings& s = settings();
    serial::serial_close();
    s.port = static_cast<std::int16_t>(s.port == 1 ? 2 : 1);
    if (serial::serial_open(s.port, s.format_choice) == serial::open_ok)
        return true;
    report_port("\r\nCOM%d Not Available", s.port);
    s.port = static_cast<std::int16_t>(s.port == 2 ? 1 : 2);
    if (serial::serial_open(s.port, s.format_choice) == serial::open_ok)
        return true;
    report_port("\r\nCOM%d ALSO Not Available", s.port);
    return false;
}

// Enter on the format item: none,8 -> odd,7 -> even,7 -> none,8; a choice
// out of range goes to odd,7.
void next_format(serial::LineSetting* setting) {
    DialerSettings& s = settings();
    s.format_choice = static_cast<std::int16_t>(s.format_choice == 1   ? 2
                                                : s.format_choice == 2 ? 0
                                                                       : 1);
    setting->line_control = serial::line_control_for(s.format_choice);
}

// The colours from "normal[,reverse[,intense]]" in hexadecimal.
void read_colors(const char* text) {
    int normal = parse_hex(text);
    int reverse = normal ^ 0x77;
    int intense = normal | 0x08;
    if (const char* comma = std::strchr(text, ',')) {
        reverse = parse_hex(comma + 1);
        if (const char* second = std::strchr(comma + 1, ','))
            intense = parse_hex(second + 1);
    }
    set_colors(normal, reverse, intense);
    // Both windows write in the new colour from now on.
    set_text_attribute(normal);
    for (TextState& saved : dialer_state().saved_window)
        saved.attribute = saved.normal_attribute = normal;
}

void edit_colors() {
    screen::show_color_chart();
    char work[edit_width + 1];
    color_text(work, sizeof work);
    if (screen::edit_field(20, value_column, edit_width, work, "colors") != 27)
        read_colors(work);
    // The chart covered it; this also blanks the modem window.
    screen::draw_box(0, 0, 12, 79, intense_color(), 2, ' ', "Modem");
}

} // namespace

std::uint16_t parse_hex(const char* text) {
    std::uint16_t value = 0;
    for (; screen::hex_digit(static_cast<unsigned char>(*text)) >= 0; ++text)
        value = static_cast<std::uint16_t>(value * 16 +
                                           screen::hex_digit(static_cast<unsigned char>(*text)));
    return value;
}

int setup_screen() {
    DialerState& d = dialer_state();
    DialerWindow noted = d.current_window;
    use_command_window();
    int selected = 1;
    int result;
    do {
        serial::LineSetting setting = serial::serial_get_line(settings().port);
        show_status("Config");
        screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', setup_title);
        SetupItems items;
        build_items(&items, setting);
        for (int i = 0; i < 9; ++i)
            text_print("\r\n%.77s", items.items[i]);
        result = screen::popup_menu(13, 0, normal_color(), reverse_color(), intense_color(), 24,
                                    selected, items.items, setup_descriptions, setup_title);
        if (result >= 0)
            selected = result;
        switch (result) {
        case screen::menu_help:
        case help_item:
            show_help("config");
            break;
        case screen::menu_esc:
            d.dialer_mode = serial::DialerMode::command_menu;
            break;
        case 0:
            if (!switch_port()) {
                d.port_failed = true; // said again once the screen is given back
                return 1;
            }
            break;
        case 1:
            setting.speed = serial::speed_after(setting.speed);
            break;
        case 2:
            next_format(&setting);
            break;
        case 3:
        case 4:
        case 5: {
            const CommandItem& c = command_items[result - first_command_item];
            edit_setting(c.row, value_column, edit_width, dialer_setting(c.setting).text(),
                         c.help_topic);
            break;
        }
        case color_item:
            edit_colors();
            break;
        case exit_item:
            result = screen::menu_esc;
            d.dialer_mode = serial::DialerMode::command_menu;
            break;
        default:
            break;
        }
        serial::serial_set_line(settings().port, setting);
    } while (result != screen::menu_esc);
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Command");
    clear_text_window();
    back_to_window(noted);
    return 0;
}

} // namespace dialer
