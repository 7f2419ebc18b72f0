// The batch transfers of the terminal: ZModem receive (by itself when a
// sender starts, see terminal_mode), Shift-F3 sending files by ZModem,
// YModem or XModem-1K, and Shift-F4 receiving a YModem batch. The serial
// library moves the files; here they are asked for and their progress is
// shown in the modem window: a line that follows each file (its name, size,
// how far, the rate, the time left), then a line per file saying how it
// ended.
#include "dialer/dialer.hpp"
#include "dialer/private/transfer_caller.hpp"
#include "dialer/windowed_console.hpp"
#include "host/cp437.hpp"
#include "host/utf8.hpp"

#include "screen/popup_menu.hpp"
#include "serial/file_transfers.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace dialer {

namespace {

// The lines stay one column short of the window, so that none wraps.
constexpr int line_width = 75;
constexpr int shown_name_width = 20;
constexpr int names_capacity = 200;

// Bytes as the user reads them: 980, 12.3K, 4.5M.
std::string short_size(long long bytes) {
    char text[32];
    if (bytes < 1000)
        std::snprintf(text, sizeof text, "%lld", bytes);
    else if (bytes < 1000000)
        std::snprintf(text, sizeof text, "%.1fK", static_cast<double>(bytes) / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(bytes) / 1e6);
    return text;
}

// Bytes a second over this run of the file; 0 before a tenth of a second.
double rate_of(const serial::TransferProgress& p) {
    if (p.elapsed_ms < 100)
        return 0;
    return static_cast<double>(p.position - p.start_position) * 1000.0 /
           static_cast<double>(p.elapsed_ms);
}

// A name as the window's code page 437 shows it: names on the disk are
// UTF-8, and a letter the code page lacks shows as "?". Cut in characters.
std::string shown_name(const char* name) {
    std::u32string letters;
    host::Utf8Decoder decoder;
    char32_t out[2];
    for (const char* p = name; *p; ++p)
        letters.append(out, static_cast<std::size_t>(host::utf8_decode_unicode(
                                decoder, static_cast<unsigned char>(*p), out)));
    letters.append(out, static_cast<std::size_t>(host::utf8_finish_unicode(decoder, out)));
    bool cut = letters.size() > static_cast<std::size_t>(shown_name_width);
    if (cut)
        letters.resize(shown_name_width - 1);
    std::string text;
    for (char32_t c : letters) {
        int code = c >= 0x20 ? host::cp437_from_unicode(c) : -1;
        text += code > 0 ? static_cast<char>(code) : '?';
    }
    return cut ? text + "~" : text;
}

// Writes the line over the one the cursor is on.
void put_line(const std::string& text, bool finished) {
    std::string line = "\r" + text.substr(0, line_width);
    line.append(static_cast<std::size_t>(line_width) + 1 - line.size(), ' ');
    line += finished ? "\r\n" : "\r";
    text_write(line.c_str());
}

void show_progress(const serial::TransferProgress& p) {
    std::string text = (p.sending ? ">> " : "<< ") + shown_name(p.name) + " ";
    text += short_size(p.position);
    if (p.size >= 0) {
        text += " of " + short_size(p.size);
        if (p.size > 0)
            text += " " + std::to_string(p.position * 100 / p.size) + "%";
    }
    double rate = rate_of(p);
    if (rate > 0) {
        text += "  " + short_size(static_cast<long long>(rate)) + "/s";
        if (p.size > p.position) {
            long long left =
                static_cast<long long>(static_cast<double>(p.size - p.position) / rate);
            char eta[32];
            std::snprintf(eta, sizeof eta, "  %lld:%02lld left", left / 60, left % 60);
            text += eta;
        }
    }
    put_line(text, false);
}

void show_file_done(const serial::TransferProgress& p, const char* result) {
    std::string text = (p.sending ? ">> " : "<< ") + shown_name(p.name) + " " +
                       std::to_string(p.position) + " bytes  " + result;
    double rate = rate_of(p);
    if (rate > 0)
        text += "  (" + short_size(static_cast<long long>(rate)) + "/s)";
    put_line(text, true);
}

int key_waiting() {
    return keyboard_service(1);
}

int read_key() {
    return keyboard_service(0);
}

// The protocol for a batch, from a small menu: ZModem first. -1 for Esc.
int choose_protocol() {
    const char* items[] = {" ZModem ", " YModem ", " XModem-1K ", nullptr};
    const char* descriptions[] = {"Streams the files; the far end receives them with rz",
                                  "1K blocks with names and sizes; the far end runs rb",
                                  "1K blocks, one file for each run of rx on the far end", nullptr};
    for (;;) {
        int choice = screen::popup_menu(16, 30, intense_color(), reverse_color(), intense_color(),
                                        24, 0, items, descriptions, "Send With");
        if (choice != screen::menu_help)
            return choice;
        show_help("terminal");
    }
}

} // namespace

serial::TransferCaller transfer_caller() {
    DialerState& d = dialer_state();
    serial::TransferCaller caller{text_write, read_console_line, key_waiting,
                                  read_key,   &d.dialer_mode,    settings().port};
    caller.download_folder = d.download_folder.empty() ? nullptr : d.download_folder.c_str();
    caller.progress = show_progress;
    caller.file_done = show_file_done;
    return caller;
}

int zmodem_receive_files() {
    serial::TransferCaller caller = transfer_caller();
    return serial::zmodem_receive(caller);
}

int ymodem_receive_files() {
    serial::TransferCaller caller = transfer_caller();
    return serial::ymodem_receive(caller);
}

int send_files() {
    text_write("\r\n\r\n>> Files to send (wildcards allowed): ");
    char typed[names_capacity + 1] = {};
    read_console_line(typed, names_capacity);
    std::vector<std::string> paths =
        typed[0] == 27 ? std::vector<std::string>{} : serial::expand_file_names(typed);
    if (paths.empty()) {
        text_write("\r\n>> Nothing sent.\r\n");
        dialer_state().dialer_mode = serial::DialerMode::command_menu;
        return 0;
    }
    static const serial::BatchProtocol protocols[] = {serial::BatchProtocol::zmodem,
                                                      serial::BatchProtocol::ymodem,
                                                      serial::BatchProtocol::xmodem_1k};
    int choice = choose_protocol();
    if (choice < 0) {
        text_write("\r\n>> Nothing sent.\r\n");
        dialer_state().dialer_mode = serial::DialerMode::command_menu;
        return 0;
    }
    serial::TransferCaller caller = transfer_caller();
    return serial::batch_send(caller, protocols[choice], paths);
}

} // namespace dialer
