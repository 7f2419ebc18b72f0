// Terminal tests: the dialer screen with COM1 open, bytes put into the
// receive ring before the terminal runs, and its keys scripted. Each pass of
// the terminal reads up to 100 bytes and then takes one key.
#pragma once

#include "dialer_fixture.hpp"

#include <regex>

namespace terminal_test {

// A key the terminal ignores (Alt-Q): one more pass over the line.
inline constexpr host::Key pass = host::keys::word(0x10, 0);

// The text with each time stamp replaced by "<stamp>"; every stamp must
// carry today's date.
inline std::string without_stamps(const std::string& text) {
    char now[dialer::timestamp_size];
    dialer::format_timestamp(now);
    const std::regex stamp(R"((\d\d/\d\d/\d{4})  \d\d:\d\d:\d\d)");
    for (std::sregex_iterator m(text.begin(), text.end(), stamp), end; m != end; ++m)
        EXPECT_EQ((*m)[1].str(), std::string(now, 10)) << "not today's date";
    return std::regex_replace(text, stamp, "<stamp>");
}

} // namespace terminal_test

class Terminal : public Dialer {
  protected:
    void SetUp() override {
        Dialer::SetUp();
        open_dialer_screen();
    }

    // Runs the terminal over the keys and F10, which must end it.
    void run_terminal(const std::vector<host::Key>& keys) {
        for (host::Key key : keys)
            host::headless_push(key);
        host::headless_push(host::keys::F10);
        dialer::dialer_state().dialer_mode = serial::DialerMode::terminal;
        EXPECT_EQ(dialer::terminal_mode(), 0);
        EXPECT_EQ(dialer::dialer_state().dialer_mode, serial::DialerMode::command_menu);
        EXPECT_EQ(host::headless_pending(), 0) << "the terminal ended before its keys";
    }

    // Capture on, as F6 and a name at the prompt turn it on; nullptr keeps
    // the name offered.
    void start_capture(const char* name = nullptr) {
        if (name)
            host::headless_type(name);
        host::headless_push(host::keys::Enter);
        ASSERT_EQ(dialer::toggle_capture(), 0);
        dialer::dialer_state().capture_on = 1;
    }

    // A row of the modem window (screen rows 1-11), cut at its last non-blank.
    std::string modem_row(int row) { return screen_row(row, 2, 77); }
    // The modem window's rows, one line each.
    std::string modem_text() {
        std::string text;
        for (int row = 1; row <= 11; ++row)
            text += modem_row(row) + "\n";
        return text;
    }
};
