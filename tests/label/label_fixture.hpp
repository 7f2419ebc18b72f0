// A fresh label module on the headless screen, in a scratch directory, with
// helpers to write data files and read back what was printed.
#pragma once

#include "peltar_run.hpp"
#include "support/files.hpp"

#include "host/headless.hpp"
#include "host/utf8.hpp"
#include "host/video_memory.hpp"
#include "label/display.hpp"
#include "label/merge_file.hpp"
#include "label/private/data_window.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace label_test {

// A UTF-8 literal (u8"Łukasz") as the bytes a file holds.
inline std::string bytes(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Record text as UTF-8, to compare with literals.
inline std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text)
        host::utf8_append(out, c);
    return out;
}

inline std::vector<std::string>& help_topics() {
    static std::vector<std::string> topics;
    return topics;
}

class LabelTest : public ::testing::Test {
  protected:
    peltar_test::ScratchDir scratch;

    void SetUp() override { start(label::Mode::label); }
    void TearDown() override {
        label::reset_print_state();
        label::reset_merge_file();
    }

    static void start(label::Mode mode) {
        host::headless_start();
        label::reset_display();
        screen::toolkit().show_help = [](const char* topic) { help_topics().push_back(topic); };
        screen::detect_display();
        help_topics().clear();
        label::reset_settings(mode);
        label::reset_merge_file();
        label::choose_data_charset(nullptr);
        label::reset_data_window();
        label::reset_print_state();
        label::set_text(label::settings().printer_destination, "OUT.PRN");
    }

    // One part of the five lines of an address block (part(i) is line i's
    // text): the lines given, the rest empty.
    template <typename Part> static void set_lines(Part part, std::vector<const char*> lines) {
        for (int i = 0; i < 5; ++i)
            label::set_text(part(i), i < static_cast<int>(lines.size()) ? lines[i] : "");
    }
    static void label_lines(std::vector<const char*> lines) {
        set_lines(
            [](int i) -> auto& { return label::settings().label_block[i].data; }, lines);
    }
    static void to_lines(std::vector<const char*> lines) {
        set_lines(
            [](int i) -> auto& { return label::settings().envelope_block[i].to_data; }, lines);
    }
    static void from_lines(std::vector<const char*> lines) {
        set_lines(
            [](int i) -> auto& { return label::settings().envelope_block[i].from_data; }, lines);
    }

    // One label of one line a page, the page ended by a form feed.
    static void one_label_a_page() {
        label::LabelSettings& l = label::settings().labels;
        for (char* field : {l.noacross, l.noupdown, l.hbl})
            label::set_text(field, label::number_capacity + 1, "1");
        label::set_text(l.paglen, label::number_capacity + 1, "0");
    }

    static void write_file(const std::string& name, const std::string& bytes) {
        testing_support::write_file(name, bytes);
    }
    static std::string read_file(const std::string& name) {
        return testing_support::read_file(name);
    }
    static void open_data(const std::string& bytes, const char* name = "DATA.TXT") {
        write_file(name, bytes);
        label::open_merge_file(name);
    }
    static std::string printed() { return read_file("OUT.PRN"); }

    static std::vector<std::string> fields() {
        std::vector<std::string> out;
        for (int i = 1; i <= label::field_count(); ++i)
            out.push_back(utf8(label::field_text(i)));
        return out;
    }
    // The record last read, as UTF-8.
    static std::string record() { return utf8(label::merge_file().record); }
    static std::string field(int n) { return utf8(label::field_text(n)); }
    static std::string row(int r, int first = 0, int last = 79) {
        return host::headless_text(r, first, last);
    }
};

// Printer output pieces: line ends as the text-mode destination writes them.
inline std::string crlf(int n = 1) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\r\n";
    return s;
}
inline std::string blanks(int n) {
    return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' ');
}

} // namespace label_test
