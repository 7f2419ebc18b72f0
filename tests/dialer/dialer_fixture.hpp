// Dialer tests on the headless screen, COM1 on a socat line whose other end
// is the test's scripted modem, in a private working folder.
#pragma once

#include "dialer/dialer.hpp"
#include "host/headless.hpp"
#include "host/stop_request.hpp"
#include "port/tty_port.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class Dialer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(modem.start("dialer")) << "socat did not start";
        port::set_com_path(1, modem.port_path.c_str());
        port::set_com_path(2, (modem.dir + "/no-such-port").c_str());
        work = testing_pty::make_temp_dir("dialerwork");
        ASSERT_EQ(::chdir(work.c_str()), 0);
        host::headless_start();
        host::reset_stop_request();
        serial::serial_reset();
        serial::xmodem_reset();
        dialer::reset_dialer();
        screen::reset_toolkit(dialer::toolkit_profile());
        screen::toolkit().show_help = dialer::show_help;
        dialer::console_reset();
    }
    void TearDown() override {
        serial::serial_reset();
        host::reset_stop_request();
        if (::chdir("/") == 0)
            std::system(("rm -rf '" + work + "'").c_str());
    }

    // Runs the program with the arguments (the program name is added).
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"norvdial"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        return dialer::program_entry(static_cast<int>(all.size()), argv.data());
    }

    // Runs until the key script is used up, leaving the screen as it was
    // then; the port is closed afterwards.
    void run_until_keys_run_out(const std::vector<std::string>& args) {
        EXPECT_THROW(run(args), host::HeadlessKeysExhausted);
    }

    // The screen run_dialer draws, COM1 open and the command window current,
    // for tests that call the dialer's screens themselves.
    void open_dialer_screen() {
        ASSERT_EQ(serial::serial_open(1, 0), serial::open_ok);
        dialer::draw_dialer_screen();
        dialer::set_text_window(14, 1, 22, 78);
        dialer::dialer_state().saved_window[1] = dialer::get_text_state();
        dialer::set_text_window(1, 2, 11, 77);
        dialer::dialer_state().current_window = dialer::DialerWindow::modem;
        dialer::use_command_window();
    }

    // The modem sends the bytes; returns once they (up to the ring's size)
    // are in the receive ring.
    void modem_sends(const std::string& bytes) {
        int before = serial::serial_available();
        ASSERT_TRUE(modem.send(bytes));
        int want = std::min<int>(serial::ring_size, before + static_cast<int>(bytes.size()));
        ASSERT_TRUE(
            testing_pty::wait_until([want] { return serial::serial_available() >= want; }, 10000))
            << "the bytes did not reach the ring";
    }

    std::string file(const std::string& name) {
        return testing_support::read_file(work + "/" + name);
    }
    void write_file(const std::string& name, const std::string& contents) {
        testing_support::write_file(work + "/" + name, contents);
    }
    bool exists(const std::string& name) { return testing_pty::path_exists(work + "/" + name); }

    // The text of rows first..last, each row cut at its last non-blank.
    std::string screen_row(int row, int first = 0, int last = 79) {
        std::string text = host::headless_text(row, first, last);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    bool screen_shows(const std::string& text, int first_row = 0, int last_row = 24) {
        for (int row = first_row; row <= last_row; ++row)
            if (host::headless_text(row).find(text) != std::string::npos)
                return true;
        return false;
    }

    testing_pty::PtyPeer modem;
    std::string work;
};
