// Fuzzes the options file reader: the input is read as the options file,
// saved, and read and saved again. Each text value saved must be the one the
// file gives, worked out here, each page setting saved one the page may
// take, and the two saved files must agree (what is saved reads back the
// same). Every line of the input is also checked as an options file name, in
// a buffer with just the room the completion needs.
#include "fuzz_support.hpp"

#include "host/headless.hpp"
#include "label/display.hpp"
#include "label/merge_file.hpp"
#include "label/options_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned char guard_byte = 0xA5;
constexpr std::size_t guard_size = 16;
constexpr int option_lines = 74;
// Lines 61-74: the label page's seven settings, then the envelope page's.
constexpr int first_page_line = 60;
constexpr int page_lines = 7;
// Lines 3-9 hold the display kind and the six colours, read five characters
// at a time.
constexpr int first_number_line = 2, last_number_line = 8, number_width = 5;

void start(const std::string& options_path) {
    host::headless_start();
    label::reset_display();
    screen::detect_display();
    label::reset_settings(label::Mode::label);
    label::reset_merge_file();
    label::set_text(label::settings().options_file, options_path.c_str());
    fuzz::require(options_path == label::settings().options_file, "the scratch name fits");
}

std::vector<std::string> split_lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, at;
    while ((at = text.find(end, start)) != std::string::npos) {
        lines.push_back(text.substr(start, at - start));
        start = at + end.size();
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Each line's limit, by the last line of each run: the two names, the
// colour numbers (0: written by the program, not checked here), the label
// numbers, printer strings and address parts, then those of the envelopes,
// the field names flag, and the pages (0: their values are checked below).
int line_limit(int line) {
    struct Run {
        int last, limit;
    };
    static constexpr Run runs[] = {{1, 40}, {8, 0},   {17, 4},  {19, 80}, {29, 40},
                                   {36, 4}, {38, 80}, {58, 40}, {59, 4}};
    for (Run run : runs)
        if (line <= run.last)
            return run.limit;
    return 0;
}

// The values as the reader should take them from the file, worked out
// here: text mode (the data ends at Ctrl-Z, a CR before LF is dropped),
// lines of more than 512 characters broken after 512 with the next
// character lost, each value cut to its limit, at a NUL, and trimmed of
// trailing blanks and control characters (bytes of 80h and above too);
// lines past the end of the data are empty.
std::vector<std::string> expected_values(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t line_buffer = 512;
    std::string text;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i)
        if (!(data[i] == '\r' && i + 1 < size && data[i + 1] == '\n'))
            text += static_cast<char>(data[i]);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (lines.size() < option_lines && at <= text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        if (end - at > line_buffer) {
            lines.push_back(text.substr(at, line_buffer));
            at += line_buffer + 1;
        } else {
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
    }
    lines.resize(option_lines);
    for (int i = 0; i < option_lines; ++i) {
        std::string& value = lines[static_cast<std::size_t>(i)];
        value = value.substr(0, static_cast<std::size_t>(line_limit(i)));
        value = value.substr(0, value.find('\0'));
        while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ')
            value.pop_back();
    }
    return lines;
}

std::string load_and_save(const std::string& path) {
    start(path);
    label::load_options();
    label::save_options();
    return fuzz::read_file(path);
}

void check_round_trip(const std::string& path, const std::vector<std::string>& expected) {
    std::string first = load_and_save(path);
    std::vector<std::string> saved = split_lines(first, "\r\n");
    fuzz::require(saved.size() == option_lines && first.size() >= 2 &&
                      first.compare(first.size() - 2, 2, "\r\n") == 0,
                  "the options file is saved as 74 CR LF lines");
    for (int i = 0; i < option_lines; ++i)
        if (line_limit(i) > 0)
            fuzz::require(saved[static_cast<std::size_t>(i)] ==
                              expected[static_cast<std::size_t>(i)],
                          "a value is read as the file gives it");
    for (int i = first_page_line; i < option_lines; ++i) {
        label::PageSettings page = label::default_label_page();
        label::PageField field = label::page_fields[(i - first_page_line) % page_lines];
        fuzz::require(
            label::set_page_field(page, field, saved[static_cast<std::size_t>(i)].c_str()),
            "a page setting is saved as a value the page may take");
    }
    std::vector<std::string> again = split_lines(load_and_save(path), "\r\n");
    fuzz::require(again.size() == option_lines, "the saved file reads back as 74 lines");
    for (int i = 0; i < option_lines; ++i) {
        const std::string& a = saved[static_cast<std::size_t>(i)];
        const std::string& b = again[static_cast<std::size_t>(i)];
        // A colour whose number takes six characters (below -9999) is cut
        // when read back; the file's own format.
        if (i >= first_number_line && i <= last_number_line && a.size() > number_width)
            continue;
        fuzz::require(a == b, "a saved setting reads back the same");
    }
}

bool legal_name_char(unsigned char c) {
    return c < 0x80 && (std::isalnum(c) || c == '_' || c == '-' || c == '$' || c == '.');
}

// The name rules, worked out here: the completed, upper-cased name, or ""
// when the name is illegal.
std::string expected_name(const std::string& name) {
    std::string::size_type dot = name.find('.');
    if (dot != std::string::npos && name.find('.', dot + 1) != std::string::npos)
        return "";
    std::string completed = dot == std::string::npos ? name + ".$Y$" : name;
    if (completed.size() > static_cast<std::size_t>(label::name_capacity))
        return "";
    for (char& c : completed) {
        if (!legal_name_char(static_cast<unsigned char>(c)))
            return "";
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return completed;
}

void check_name(const std::string& line) {
    constexpr std::size_t room = label::name_capacity + 1;
    std::string name = line.substr(0, line.find('\0')).substr(0, label::name_capacity);
    std::unique_ptr<char[]> buffer(new char[room + guard_size]);
    std::memset(buffer.get(), guard_byte, room + guard_size);
    std::memcpy(buffer.get(), name.c_str(), name.size() + 1);
    std::string before(buffer.get(), room);

    int legal = label::check_options_name(buffer.get());
    std::string expected = expected_name(name);
    fuzz::require(legal == (expected.empty() ? 0 : 1), "the name rules decide legality");
    if (legal)
        fuzz::require(expected == buffer.get(), "a legal name is completed and upper-cased");
    else
        fuzz::require(before == std::string(buffer.get(), room), "an illegal name is kept");
    for (std::size_t i = room; i < room + guard_size; ++i)
        fuzz::require(static_cast<unsigned char>(buffer[i]) == guard_byte,
                      "nothing written past the name buffer");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("OPTIONS.$Y$");
    fuzz::write_file(path, data, size);
    check_round_trip(path, expected_values(data, size));

    std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : split_lines(text, "\n"))
        check_name(line);
    label::reset_merge_file();
    return 0;
}
