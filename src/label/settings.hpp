// Every setting of the label and envelope printer, with its built-in
// defaults. Loaded from the options file, edited by the forms, read by the
// print runs. The colours and display kind are in label/display.hpp.
#pragma once

#include "label/page_settings.hpp"
#include "screen/primitives.hpp"

namespace label {

enum class Mode { label, envelope };

inline constexpr int name_capacity = 41;  // file and device names
inline constexpr int number_capacity = 4; // layout values (the forms edit 3)
inline constexpr int printer_string_capacity = 80;
inline constexpr int address_capacity = 40; // each part of an address line
inline constexpr int address_lines = 5;

struct LabelSettings {
    char paglen[number_capacity + 1];
    char topmar[number_capacity + 1];
    char leftmar[number_capacity + 1];
    char hbl[number_capacity + 1];
    char wbl[number_capacity + 1];
    char noacross[number_capacity + 1];
    char noupdown[number_capacity + 1];
    char copies[number_capacity + 1];
    char pause[number_capacity + 1];
};

struct EnvelopeSettings {
    char height[number_capacity + 1];
    char fmtopmar[number_capacity + 1];
    char totopmar[number_capacity + 1];
    char fmlmar[number_capacity + 1];
    char tolmar[number_capacity + 1];
    char copies[number_capacity + 1];
    char pause[number_capacity + 1];
};

struct LabelLine {
    char prefix[address_capacity + 1];
    char data[address_capacity + 1];
};

struct EnvelopeLine {
    char from_prefix[address_capacity + 1];
    char from_data[address_capacity + 1];
    char to_prefix[address_capacity + 1];
    char to_data[address_capacity + 1];
};

struct Settings {
    Mode mode;
    char options_file[name_capacity + 1];
    // The data file named by the options file or the command line, opened
    // at start; the open file's own name is the merge module's.
    char data_file[name_capacity + 1];
    char printer_destination[name_capacity + 1];
    LabelSettings labels;
    EnvelopeSettings envelopes;
    char label_preprt[printer_string_capacity + 1];
    char label_postprt[printer_string_capacity + 1];
    char envelope_preprt[printer_string_capacity + 1];
    char envelope_postprt[printer_string_capacity + 1];
    LabelLine label_block[address_lines];
    EnvelopeLine envelope_block[address_lines];
    // "First Record Holds Field Names": YES or NO, as the options file keeps it.
    char field_names[number_capacity + 1];
    PageSettings label_page;
    PageSettings envelope_page;
};

Settings& settings();
// Every setting at its default (the colours are reset_display's).
void reset_settings(Mode mode);

// A yes-or-no setting's text says yes.
inline bool says_yes(const char* text) {
    return text[0] == 'Y' || text[0] == 'y';
}

// Copies text into a fixed field, cut to its capacity (size - 1).
void set_text(char* field, int size, const char* text);
template <int N> void set_text(char (&field)[N], const char* text) {
    set_text(field, N, text);
}

// The forms, the options file and the print runs read their numbers as the
// toolkit's decimal_value does.
using screen::decimal_value;

} // namespace label
