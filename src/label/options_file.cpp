// The options file: text lines in a fixed order holding every setting of
// both modes, its name rules, the name prompt, reading and saving. The first
// 59 are the layouts, addresses and colours; the lines after them were added
// later (field names, then each mode's page), and a file without them reads
// as those settings' defaults.
#include "label/options_file.hpp"

#include "dos/dos_file.hpp"
#include "dos/replace_file.hpp"
#include "label/display.hpp"
#include "label/main_screen.hpp"
#include "label/merge_file.hpp"
#include "label/problem_report.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace label {

namespace {
constexpr int line_buffer = 512;
constexpr int name_limit = 40;
constexpr int number_limit = 5;
constexpr int setting_limit = 4;
constexpr int string_limit = 80;
constexpr int address_limit = 40;

// One line of the open options file, cut to limit and trimmed; empty once the
// end of the data was reached.
void read_option_line(dos::DosFile& f, int limit, char (&line)[line_buffer + 1]) {
    int n = 0;
    if (!f.at_end()) {
        int c = f.get();
        while (c >= 0 && c != '\n') {
            line[n++] = static_cast<char>(c);
            if (n == line_buffer) {
                f.get(); // the next character is dropped; the rest is a new line
                break;
            }
            c = f.get();
        }
    }
    line[n < limit ? n : limit] = '\0';
    screen::trim_right(line);
}

// The settings in file order, as text fields or as the colour numbers.
struct TextLine {
    char* field;
    int size;
    int limit;
};

template <int N> TextLine text_line(char (&field)[N], int limit) {
    return {field, N, limit};
}

std::int16_t* number_field(int index) {
    ColorSet& c = display().colors;
    std::int16_t* fields[] = {&c.normal[0],  &c.normal[1],  &c.reverse[0],
                              &c.reverse[1], &c.intense[0], &c.intense[1]};
    return fields[index];
}

// Lines 10-60 after the two names and the seven numbers.
template <typename Fn> void for_each_layout_line(Fn fn) {
    Settings& s = settings();
    LabelSettings& l = s.labels;
    for (char* f :
         {l.paglen, l.topmar, l.leftmar, l.hbl, l.wbl, l.noacross, l.noupdown, l.copies, l.pause})
        fn(TextLine{f, number_capacity + 1, setting_limit});
    fn(text_line(s.label_preprt, string_limit));
    fn(text_line(s.label_postprt, string_limit));
    for (LabelLine& line : s.label_block) {
        fn(text_line(line.prefix, address_limit));
        fn(text_line(line.data, address_limit));
    }
    EnvelopeSettings& e = s.envelopes;
    for (char* f : {e.height, e.fmtopmar, e.totopmar, e.fmlmar, e.tolmar, e.copies, e.pause})
        fn(TextLine{f, number_capacity + 1, setting_limit});
    fn(text_line(s.envelope_preprt, string_limit));
    fn(text_line(s.envelope_postprt, string_limit));
    for (EnvelopeLine& line : s.envelope_block) {
        fn(text_line(line.from_prefix, address_limit));
        fn(text_line(line.from_data, address_limit));
        fn(text_line(line.to_prefix, address_limit));
        fn(text_line(line.to_data, address_limit));
    }
    fn(text_line(s.field_names, setting_limit));
}

// Lines 61-67 (labels) and 68-74 (envelopes): each mode's page.
template <typename Fn> void for_each_page(Fn fn) {
    fn(settings().label_page, default_label_page());
    fn(settings().envelope_page, default_envelope_page());
}

bool legal_name_char(unsigned char c) {
    return (c < 0x80 && std::isalnum(c)) || c == '_' || c == '-' || c == '$' || c == '.';
}

} // namespace

int check_options_name(char* name) {
    std::string checked = name;
    std::string::size_type dot = checked.find('.');
    if (dot == std::string::npos)
        checked += ".$y$";
    else if (checked.find('.', dot + 1) != std::string::npos)
        return 0;
    if (checked.size() > static_cast<std::size_t>(name_capacity))
        return 0; // would not fit the name field
    for (char& c : checked) {
        if (!legal_name_char(static_cast<unsigned char>(c)))
            return 0;
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::memcpy(name, checked.c_str(), checked.size() + 1);
    return 1;
}

void load_options() {
    dos::DosFile f =
        dos::dos_open(settings().options_file, dos::OpenMode::read, dos::Translation::text);
    if (!f.is_open())
        return;
    char line[line_buffer + 1];
    read_option_line(f, name_limit, line);
    set_text(settings().printer_destination, line);
    read_option_line(f, name_limit, line);
    set_data_file_name(line);
    read_option_line(f, number_limit, line);
    // The kind picks one of two colour columns; anything but 0 is colour.
    display().display_kind =
        decimal_value(line) != 0 ? DisplayKind::colour : DisplayKind::monochrome;
    for (int i = 0; i < 6; ++i) {
        read_option_line(f, number_limit, line);
        *number_field(i) = static_cast<std::int16_t>(decimal_value(line));
    }
    for_each_layout_line([&](TextLine t) {
        read_option_line(f, t.limit, line);
        set_text(t.field, t.size, line);
    });
    // A page line that is missing, or holds what the setting cannot take,
    // reads as the default: the file means the same whatever was set
    // before it was read.
    for_each_page([&](PageSettings& page, PageSettings read) {
        for (PageField field : page_fields) {
            read_option_line(f, font_capacity, line);
            set_page_field(read, field, line);
        }
        page = read;
    });
}

void save_options() {
    std::string text;
    auto add = [&text](const char* line) {
        text += line;
        text += "\r\n";
    };
    add(settings().printer_destination);
    add(data_file_name());
    add(std::to_string(color_column(display().display_kind)).c_str());
    for (int i = 0; i < 6; ++i)
        add(std::to_string(*number_field(i)).c_str());
    for_each_layout_line([&](TextLine t) { add(t.field); });
    for_each_page([&](const PageSettings& page, const PageSettings&) {
        for (PageField field : page_fields)
            add(page_field_text(page, field).c_str());
    });
    // The old file stays as it was when the new one cannot be written whole.
    dos::ReplaceReport failure;
    if (dos::dos_replace_file(settings().options_file, text, &failure) != 0)
        report_problem("Cannot Save Options File", replace_error_text(failure));
}

int ask_options_file(bool saving) {
    clear_row(12, 1, 78);
    char buffer[name_capacity + 8];
    set_text(buffer, name_limit + 1, settings().options_file);
    for (;;) {
        buffer[name_limit] = '\0'; // a completed name may have grown past the field
        screen::put_text(12, 2, screen::intense_attr(), "Options File:");
        if (screen::edit_field(12, 16, name_limit, buffer, "dfltfile") == screen::key::esc)
            return 0;
        clear_row(12, 58, 77);
        const char* message = nullptr;
        if (!check_options_name(buffer)) {
            message = "Illegal File Name";
        } else if (saving) {
            if (!dos::dos_exists(buffer))
                break;
            screen::put_text(12, 58, screen::reverse_attr(), "Overwrite (Y/N)? ");
            char answer[2] = "N";
            if (screen::edit_field(12, 75, 1, answer, "dfovrwrt") == screen::key::esc)
                return 0;
            if (std::toupper(static_cast<unsigned char>(answer[0])) == 'Y')
                break;
            continue;
        } else {
            dos::DosFile probe = dos::dos_open(buffer, dos::OpenMode::read, dos::Translation::raw);
            if (probe.is_open())
                break;
            message = "File Not Found";
        }
        screen::put_text(12, 61, screen::reverse_attr(), message);
    }
    set_text(settings().options_file, buffer);
    clear_row(12, 2, 77);
    return 1;
}

} // namespace label
