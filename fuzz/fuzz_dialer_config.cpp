// Fuzzes the dialer's configuration file reader: the input is read as the
// configuration file, written back, and read and written again; the two
// written files must agree, and every text setting read keeps to its
// capacity and holds only the characters the reader keeps.
#include "fuzz_support.hpp"
#include "port/tty_port.hpp"

#include "dialer/dialer.hpp"
#include "host/headless.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both ports name a device that does not exist, so the line settings come
// from the driver's record alone and no real port is ever looked at.
void use_no_ports() {
    static const bool done = [] {
        std::string none = fuzz::scratch_file("NO-PORT");
        port::set_com_path(1, none.c_str());
        port::set_com_path(2, none.c_str());
        return true;
    }();
    (void)done;
}

void start(const std::string& config_path) {
    host::headless_start();
    serial::serial_reset();
    dialer::reset_dialer();
    screen::reset_toolkit(dialer::toolkit_profile());
    dialer::DialerSettings& s = dialer::settings();
    std::snprintf(s.config_name, sizeof s.config_name, "%s", config_path.c_str());
    fuzz::require(config_path == s.config_name, "the scratch name fits");
}

void check_text(const char* text, int capacity) {
    std::size_t length = strnlen(text, static_cast<std::size_t>(capacity) + 1);
    fuzz::require(length <= static_cast<std::size_t>(capacity), "a setting keeps its capacity");
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        fuzz::require(c >= 0x21 && c <= 0x7F, "blanks, controls and high bytes are not kept");
    }
}

void check_settings() {
    const dialer::DialerSettings& s = dialer::settings();
    fuzz::require(s.port == 1 || s.port == 2, "the port is COM1 or COM2");
    fuzz::require(s.format_choice >= 0 && s.format_choice <= 2, "a known data format");
    // 0 when neither the file nor the (missing) device gave a speed: the
    // device's own speed is then left as it is.
    const std::uint32_t speed = serial::current_line().speed;
    fuzz::require(speed == 0 || serial::speed_in_table(speed), "a table speed or none");
    check_text(s.local_area_code, dialer::area_code_capacity);
    for (const char* text : {s.access_number, s.charge_number, s.business_phone, s.home_phone,
                             s.other_phone, s.reset_command, s.dial_command, s.answer_command})
        check_text(text, dialer::text_capacity);
}

std::string read_and_write(const std::string& path) {
    start(path);
    dialer::read_config();
    check_settings();
    dialer::write_config();
    return fuzz::read_file(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("NORVDIAL.CFG");
    use_no_ports();
    fuzz::write_file(path, data, size);
    std::string first = read_and_write(path);
    std::string again = read_and_write(path);
    fuzz::require(first == again, "a written configuration reads back the same");
    serial::serial_reset();
    return 0;
}
