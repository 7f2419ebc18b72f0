// The dial menu: the long-distance settings and the three numbers, their
// editing, and dialing by the long-distance rules.
#include "dialer/dialer.hpp"
#include "dialer/settings_table.hpp"

#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "serial/serial_port.hpp"

#include <cstdio>
#include <cstring>

namespace dialer {

namespace {

// Rows 0 to 5 of the menu edit a value; the rows from 6 on dial.
constexpr int value_items = 6;
// The frame takes column 0, the label 34 columns from column 1 and two blanks follow, so the value
// begins at 1 + 34 + 2 = 37. The edit field then lies exactly over the printed value.
constexpr int value_column = 37;

// The edit field of each value is as wide as its setting's capacity.
struct ValueItem {
    const char* label; // 34 characters
    const char* help_topic;
    SettingId setting;
};

// The index is both the menu result and the row offset in edit_value, so the order fixes where
// each field appears.
const ValueItem value_item[value_items] = {
    {" Local Long Distance Area Code   :", "localac", SettingId::local_area_code},
    {" Access Number To Long Distance  :", "access", SettingId::access_number},
    {" Charge Number Of Long Distance  :", "billnum", SettingId::charge_number},
    {" Enter Business Phone Number     :", "busphone", SettingId::business_phone},
    {" Enter Home Phone Number         :", "homphone", SettingId::home_phone},
    {" Enter Other Phone Number        :", "lstphone", SettingId::other_phone},
};

// One description for each row of DialItems::items, in the same order.
const char* const dial_descriptions[] = {
    "Your own area code to supress long distance dialing",
    " 1-  or Sprint/MCI access number",
    "Billing number for Sprint/MCI",
    "Business phone number e.g., 800-555-0174",
    "Home phone number can have area code e.g., 805-555-0133",
    "Extra phone number with optional area code",
    "Dial the business phone number",
    "Dial the home phone number",
    "Dial the extra phone number",
    nullptr,
};

constexpr int business_dial_item = 6;

// Label, two blanks, value: at most 34 + 2 + 40 characters.
struct DialItems {
    // The first six entries of items point into value_text, so a copied DialItems would still
    // point at the original's text.
    char value_text[value_items][80];
    const char* items[10];
};

void build_items(DialItems* d) {
    for (int i = 0; i < value_items; ++i) {
        std::snprintf(d->value_text[i], sizeof d->value_text[i], "%s  %s", value_item[i].label,
                      dialer_setting(value_item[i].setting).text());
        d->items[i] = d->value_text[i];
    }
    d->items[6] = " Business Phone Number (Dial)";
    d->items[7] = " Home Phone Number (Dial)";
    d->items[8] = " Other Phone Number (Dial)                                                    ";
    d->items[9] = nullptr;
}

// The first menu row is 14, just below the frame at 13, so item 3, the business phone, is edited
// on row 17. Esc leaves the setting unchanged.
void edit_value(int item) {
    const ValueItem& v = value_item[item];
    const DialerSetting& setting = dialer_setting(v.setting);
    edit_setting(14 + item, value_column, setting.capacity, setting.text(), v.help_topic);
}

// The buffer must hold command_buffer_size bytes, since only that constant bounds the write. Text
// that does not fit is cut.
void append(char* buffer, const char* text) {
    std::size_t used = std::strlen(buffer);
    std::snprintf(buffer + used, command_buffer_size - used, "%s", text);
}

// The own area code leads the number. An empty area code matches nothing:
// it would otherwise cut every long number.
bool in_local_area(const char* number) {
    const char* area = settings().local_area_code;
    // Three characters are compared, so "714" matches "714-555-0100", while an area code of only
    // "71" does not: its terminator is compared with the 4.
    return area[0] != '\0' && std::strncmp(number, area, 3) == 0;
}

} // namespace

// Returns the popup's result: 0 for yes, 1 for no, or menu_help or menu_esc, which the caller must
// handle.
int ask_yes_no(const char* question, const char* yes_description, const char* no_description) {
    // The cap of 72 keeps n at 76 or less, inside the 80-byte rows. "Local Call?" has 11
    // characters, so n is 15, m is 7 and "Yes" fills columns 6 to 8 with six blanks on either
    // side.
    int n = static_cast<int>(strnlen(question, 72)) + 4;
    int m = n / 2;
    char yes[80], no[80];
    std::memset(yes, ' ', static_cast<std::size_t>(n));
    std::memset(no, ' ', static_cast<std::size_t>(n));
    yes[n] = no[n] = '\0';
    std::memcpy(yes + m - 1, "Yes", 3);
    std::memcpy(no + m - 1, "No", 2);
    const char* items[] = {yes, no, nullptr};
    const char* descriptions[] = {yes_description, no_description, nullptr};
    return screen::popup_menu(16, 34, intense_color(), reverse_color(), intense_color(), 24, 0,
                              items, descriptions, question);
}

// Builds dial command, prefix, number and charge number. With the default settings "805-555-0133"
// becomes "ATDT1-805-555-0133", and "555-0100", at exactly 8 characters, gets no prefix. The modem
// window is left current; dial_menu restores the caller's.
void dial_number(const char* number) {
    DialerSettings& s = settings();
    show_status("Dialing");
    serial::serial_flush();
    char dial[command_buffer_size];
    std::snprintf(dial, sizeof dial, "%s", s.dial_command);
    if (std::strlen(number) > 8) {
        if (in_local_area(number)) {
            number += 4; // the area code and the separator after it
            int answer;
            // Help brings the question back; only yes, no or Esc ends the loop.
            while ((answer = ask_yes_no("Local Call?", "Do NOT Use Long Distance Access",
                                        "Use Long Distance Access (e.g., 1-)")) ==
                   screen::menu_help)
                show_help("localask");
            // Nothing has been sent to the modem yet, so Esc simply abandons the call.
            if (answer == screen::menu_esc)
                return;
            if (answer == 1)
                append(dial, s.access_number);
        } else if (std::strncmp(number, "800", 3) == 0) {
            // An 800 number takes a plain "1-" in place of the access number, and the test below
            // leaves out the charge number as well.
            append(dial, "1-");
        } else {
            append(dial, s.access_number);
        }
    }
    use_modem_window();
    append(dial, number);
    // The length is taken again because number may have moved past its area code: "714-555-0100"
    // is now "555-0100", 8 characters, so no charge number follows.
    if (std::strlen(number) > 8 && std::strncmp(number, "800", 3) != 0)
        append(dial, s.charge_number);
    text_print("\r\nDialing...%s", dial);
    send_command(dial);
    text_print("\r\n");
}

void dial_menu() {
    DialerState& d = dialer_state();
    DialerWindow noted = d.current_window;
    use_command_window();
    // The reset goes out on entry, ahead of any dial command, even if the user then leaves with
    // Esc.
    send_command(settings().reset_command);
    show_status("Dial");
    screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Phone Numbers");

    int selected = business_dial_item;
    int choice = 0;
    char number[text_capacity + 1] = {};
    DialItems items;
    while (choice == 0) {
        clear_text_window();
        // Rebuilt on each pass so that a value just edited shows in the menu.
        build_items(&items);
        for (int i = 0; i < 9; ++i)
            text_print("\r\n%.77s", items.items[i]);
        int result = screen::popup_menu(13, 0, normal_color(), reverse_color(), intense_color(), 24,
                                        selected, items.items, dial_descriptions, "Dial Functions");
        if (result >= 0)
            selected = result;
        if (result == screen::menu_help) {
            show_help("dial");
        } else if (result == screen::menu_esc) {
            choice = -1;
        } else if (result >= 0 && result < value_items) {
            edit_value(result);
        } else if (result >= value_items && result <= 8) {
            // Same order as the dial rows: result 7 gives phones[1], the home number.
            const char* phones[] = {settings().business_phone, settings().home_phone,
                                    settings().other_phone};
            std::snprintf(number, sizeof number, "%s", phones[result - value_items]);
            choice = 1;
        }
    }
    if (choice == 1)
        dial_number(number);
    // dial_number may have left the modem window current, and the box still carries the "Phone
    // Numbers" title, so both are put back.
    if (noted == DialerWindow::modem) {
        use_modem_window();
    } else {
        screen::draw_box(13, 0, 23, 79, intense_color(), 2, ' ', "Command");
        use_command_window();
    }
}

} // namespace dialer
