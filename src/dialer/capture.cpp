// Capture: what the terminal shows, appended to a text file or the printer
// between time-stamped Begin and End lines.
//
// The diary must survive the program: what the terminal has shown is handed
// to the system at the end of each pass of the terminal, and a write that
// fails closes the capture and says so instead of losing the rest quietly.
#include "dialer/dialer.hpp"

#include "host/clock.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"

#include <cstdio>
#include <cstring>

namespace dialer {

namespace {

constexpr int prompt_row = 24;
constexpr int name_column = 44;
constexpr int name_width = 35;

// A message line in the modem window, the window that was current kept.
void tell(const char* format, const char* value) {
    DialerWindow noted = dialer_state().current_window;
    use_modem_window();
    text_print(format, value);
    back_to_window(noted);
}

// A write that failed: the file is closed already. The diary stops here, and
// the user is told in the modem window and on the status line.
void report_write_failure() {
    tell("\r\n *** Capture Write Failed, %s Closed ***\r\n", settings().capture_name);
    show_status("Capture Write Failed");
}

// The Begin or End line: "\n" + label + ": " + the time stamp + "\n".
bool write_stamp_line(const char* label) {
    char stamp[timestamp_size];
    format_timestamp(stamp);
    char line[timestamp_size + 16];
    std::snprintf(line, sizeof line, "\n%s: %s\n", label, stamp);
    return dialer_state().capture_file.puts(line) == 0;
}

// The name typed at the prompt on the status row, in a buffer of the
// field's width; the edit's last key.
int ask_capture_name(char* name) {
    TextState kept = get_text_state();
    set_text_window(prompt_row, 0, prompt_row, 79);
    set_text_attribute(reverse_color());
    text_print("\r\n Enter Capture File Name (PRN For Printer):");
    std::snprintf(name, name_width + 1, "%s", settings().capture_name);
    int key = screen::edit_field(prompt_row, name_column, name_width, name, "capture");
    restore_text_state(kept);
    return key;
}

} // namespace

void format_timestamp(char* buffer) {
    host::LocalTime now = host::local_time();
    std::snprintf(buffer, timestamp_size, "%02d/%02d/%d  %02d:%02d:%02d", now.month, now.day,
                  now.year, now.hour, now.minute, now.second);
}

int toggle_capture() {
    DialerState& d = dialer_state();
    if (d.capture_open) {
        bool written = write_stamp_line("  End") && d.capture_file.flush() == 0;
        bool closed = d.capture_file.close() == 0;
        d.capture_open = 0;
        if (!written || !closed)
            report_write_failure();
        return 0;
    }
    char name[name_width + 1];
    int key = ask_capture_name(name);
    if (key == screen::key::esc || name[0] == '\0')
        return 2;
    // A longer name is refused rather than cut: a cut name would open some
    // other file than the one typed.
    if (std::strlen(name) > capture_name_capacity) {
        tell("\r\nCapture File Name Too Long: %s\r\n", name);
        return 1;
    }
    copy_setting(settings().capture_name, capture_name_capacity, name);
    d.capture_file = dos::dos_open(name, dos::OpenMode::append, dos::Translation::text);
    if (!d.capture_file.is_open()) {
        tell("\r\nCannot Open Capture File %s\r\n", name);
        return 1;
    }
    d.capture_open = 1;
    if (!write_stamp_line("Begin") || d.capture_file.flush() != 0) {
        d.capture_file.close();
        d.capture_open = 0;
        report_write_failure();
        return 1;
    }
    return 0;
}

void capture_write(const char* text, std::size_t size) {
    DialerState& d = dialer_state();
    if (d.capture_on && d.capture_open && d.capture_file.write(text, size) != 0) {
        close_capture();
        report_write_failure();
    }
}

void capture_flush() {
    DialerState& d = dialer_state();
    if (d.capture_open && d.capture_file.flush() != 0) {
        close_capture();
        report_write_failure();
    }
}

void close_capture() {
    DialerState& d = dialer_state();
    d.capture_file.close();
    d.capture_open = 0;
    d.capture_on = 0;
}

} // namespace dialer
