// NORVDIAL.CFG: sixteen positional lines, read with the per-line limits and
// checks, written back whole in CR LF lines.
#include "dialer/dialer.hpp"

#include "serial/serial_port.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dialer {

namespace {

// The standard text-to-integer conversion: leading blanks, a sign, digits.
long number_of(const char* text) {
    return std::strtol(text, nullptr, 10);
}

// A line whose value is text of the given capacity, taken when it kept at
// least one character.
bool read_text_line(host::DosFile& file, char* setting, int capacity) {
    char buffer[text_capacity + 1];
    if (read_config_line(file, buffer, capacity) == 0)
        return false;
    copy_setting(setting, capacity, buffer);
    return true;
}

bool read_number_line(host::DosFile& file, int maximum, long* value) {
    char buffer[text_capacity + 1];
    if (read_config_line(file, buffer, maximum) == 0)
        return false;
    *value = number_of(buffer);
    return true;
}

// A text value as one line. Line breaks, Ctrl-Z and 0xFF would end the line
// or the file when it is read back and shift every later line; reading drops
// them anyway, so leaving them out loses nothing.
void append_line(std::string& text, const char* value) {
    for (const char* p = value; *p; ++p) {
        unsigned char byte = static_cast<unsigned char>(*p);
        if (byte != '\r' && byte != '\n' && byte != 0x1A && byte != 0xFF)
            text += *p;
    }
    text += "\r\n";
}

} // namespace

int read_config_line(host::DosFile& file, char* buffer, int maximum) {
    int count = 0;
    bool line_ended = false;
    while (count < maximum) {
        int byte = file.get();
        if (byte < 0) {
            line_ended = true; // the end of the data ends the line too
            break;
        }
        // 0xFF ends the value; the rest of its line is skipped below, so
        // the lines after it keep their places.
        if (byte == 0xFF)
            break;
        if (byte == '\n') {
            line_ended = true;
            break;
        }
        buffer[count] = static_cast<char>(byte);
        // Blanks, control characters and bytes above 7Fh are overwritten
        // by the next byte.
        if (byte >= 0x21 && byte <= 0x7F)
            ++count;
    }
    if (!line_ended) {
        for (int byte = file.get(); byte >= 0 && byte != '\n'; byte = file.get()) {
        }
    }
    buffer[count] = '\0';
    return count;
}

void read_config() {
    DialerSettings& s = settings();
    serial::LineSetting line = serial::serial_get_line(s.port);
    host::DosFile file =
        host::dos_open(s.config_name, host::OpenMode::read, host::Translation::text);
    if (file.is_open()) {
        long value;
        if (read_number_line(file, 1, &value) && (value == 1 || value == 2))
            s.port = static_cast<std::int16_t>(value);
        if (read_number_line(file, 5, &value) &&
            serial::speed_in_table(static_cast<std::uint16_t>(value)))
            line.speed = static_cast<std::uint16_t>(value);
        if (read_number_line(file, 1, &value) && value >= 0 && value <= 2)
            s.format_choice = static_cast<std::int16_t>(value);
        char area[area_code_capacity + 1];
        if (read_config_line(file, area, area_code_capacity) == area_code_capacity &&
            number_of(area) > 100)
            copy_setting(s.local_area_code, area_code_capacity, area);
        read_text_line(file, s.access_number, text_capacity);
        read_text_line(file, s.charge_number, text_capacity);
        read_text_line(file, s.business_phone, text_capacity);
        read_text_line(file, s.home_phone, text_capacity);
        read_text_line(file, s.other_phone, text_capacity);
        int colors[3] = {normal_color(), reverse_color(), intense_color()};
        for (int& color : colors)
            if (read_number_line(file, text_capacity, &value))
                color = static_cast<std::int16_t>(value);
        set_colors(colors[0], colors[1], colors[2]);
        if (read_number_line(file, text_capacity, &value))
            s.echo_on = static_cast<std::int16_t>(value);
        read_text_line(file, s.reset_command, text_capacity);
        read_text_line(file, s.dial_command, text_capacity);
        read_text_line(file, s.answer_command, text_capacity);
        file.close();
    }
    serial::serial_set_line(s.port, line);
}

void write_config() {
    const DialerSettings& s = settings();
    unsigned speed = serial::serial_get_line(s.port).speed;
    char numbers[64];
    std::string text;
    std::snprintf(numbers, sizeof numbers, "%d\r\n%u\r\n%d\r\n", s.port, speed, s.format_choice);
    text += numbers;
    for (const char* value : {s.local_area_code, s.access_number, s.charge_number, s.business_phone,
                              s.home_phone, s.other_phone})
        append_line(text, value);
    std::snprintf(numbers, sizeof numbers, "%d\r\n%d\r\n%d\r\n%d\r\n", normal_color(),
                  reverse_color(), intense_color(), s.echo_on);
    text += numbers;
    for (const char* value : {s.reset_command, s.dial_command, s.answer_command})
        append_line(text, value);
    host::dos_replace_file(s.config_name, text);
}

} // namespace dialer
