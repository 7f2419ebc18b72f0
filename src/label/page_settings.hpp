// The printed page: pitch, line spacing, paper and orientation, and the font
// of typeset output. Labels and envelopes each keep their own (a label sheet
// and an envelope are different paper), saved in the options file after the
// layouts; the mode decides which one a run uses.
#pragma once

#include <string>

namespace label {

enum class Paper {
    letter,
    legal,
    a4,
    a5,
    envelope_10,
    envelope_dl,
    envelope_c5,
    envelope_c6,
    envelope_monarch,
    custom,
};
inline constexpr int paper_kinds = 10;

enum class Orientation { portrait, landscape };

inline constexpr int font_capacity = 40;

struct PageSettings {
    double cpi; // characters per inch
    double lpi; // lines per inch
    Paper paper;
    Orientation orientation;
    double custom_width; // inches, upright; the paper when it is custom
    double custom_height;
    char font[font_capacity + 1]; // for typeset output, a fontconfig name
};

// What the program learns about the page from its surroundings when it
// starts: the system's paper size (libpaper's), and a pitch and line
// spacing that override the settings for the run (PELTAR_CPI, PELTAR_LPI).
struct PageEnvironment {
    Paper system_paper = Paper::letter;
    double cpi = 0; // 0: not overridden
    double lpi = 0;
};
void configure_page_environment(const PageEnvironment& environment);
const PageEnvironment& page_environment();
// The environment from the texts found at start (nullptr: not set): the
// pitch and line spacing overrides, and the system's paper by its libpaper
// name. A text that is not a sound value counts as not set (Letter for the
// paper).
PageEnvironment read_page_environment(const char* cpi, const char* lpi, const char* paper);

// Labels on the system's paper, envelopes on #10 landscape; 10 characters
// and 6 lines per inch, upright, DejaVu Sans Mono.
PageSettings default_label_page();
PageSettings default_envelope_page();

// The ranges a setting may take.
inline constexpr double fewest_per_inch = 1, most_per_inch = 100;
inline constexpr double smallest_paper_inches = 1, largest_paper_inches = 100;

// The page's settings one by one, as the options file holds them (one line
// each, in this order) and the page form edits them.
enum class PageField { pitch, line_spacing, paper, orientation, custom_width, custom_height, font };
inline constexpr PageField page_fields[] = {
    PageField::pitch,        PageField::line_spacing,  PageField::paper, PageField::orientation,
    PageField::custom_width, PageField::custom_height, PageField::font};

std::string page_field_text(const PageSettings& page, PageField field);
// Takes a field's text (numbers in decimal with a point or a comma, paper
// and orientation by name in any case); false, the page unchanged, when the
// text is not a value the field may take.
bool set_page_field(PageSettings& page, PageField field, const char* text);

// The paper's name in the options file ("LETTER", "#10") and as the user
// reads it ("Letter", "#10 Envelope").
const char* paper_name(Paper paper);
const char* paper_title(Paper paper);
// The paper a name stands for: the options file's names and libpaper's
// (letter, a4, comm10, dl ...), in any case; false when there is none.
bool paper_named(const char* name, Paper* paper);
// The sheet as it lies, orientation applied, in points.
void sheet_size_points(const PageSettings& page, double* width, double* height);

} // namespace label
