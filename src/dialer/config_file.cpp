// NORVDIAL.CFG: positional lines (sixteen, then the emulation letter), read
// with the per-line limits and checks, written back whole in CR LF lines.
#include "dialer/dialer.hpp"

#include "dialer/settings_table.hpp"
#include "dos/replace_file.hpp"
#include "serial/serial_port.hpp"

#include <string>

namespace dialer {

namespace {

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

int read_config_line(dos::DosFile& file, char* buffer, int maximum) {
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
    // The line setting of the port selected before the file is read; the
    // file's speed line replaces its speed.
    serial::current_line() = serial::serial_get_line(s.port);
    dos::DosFile file = dos::dos_open(s.config_name, dos::OpenMode::read, dos::Translation::text);
    if (file.is_open()) {
        char kept[text_capacity + 1];
        for_each_setting([&](const DialerSetting& setting) {
            int count = read_config_line(file, kept, setting.capacity);
            if (config_value_passes(setting, kept, count))
                store_setting(setting, kept);
        });
        file.close();
    }
    serial::serial_set_line(s.port, serial::current_line());
}

void write_config() {
    std::string text;
    for_each_setting([&](const DialerSetting& setting) {
        if (setting.text)
            append_line(text, setting.text());
        else
            text += std::to_string(setting.number()) + "\r\n";
    });
    dos::ReplaceReport failure;
    std::string& said = dialer_state().config_failure;
    said.clear();
    if (dos::dos_replace_file(settings().config_name, text, &failure) == 0)
        return;
    // The old file, if any, is as it was.
    said = std::string(settings().config_name) + " not saved: " +
           dos::replace_failure_text(failure);
}

} // namespace dialer
