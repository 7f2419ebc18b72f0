/*
 * Holds the rules of a printed page: its papers, its defaults, and the text form of each setting.
 * page_field_text and set_page_field are a pair that share one text form, and a text that is
 * refused leaves the page as it was. Papers are looked up in one table, by position from a Paper
 * and by name from a text, and sheet_size_points turns the choice into points. The only shared
 * state is the environment, which configure_page_environment must set before default_label_page is
 * called if the system's paper is to count.
 */
#include "label/page_settings.hpp"

#include "label/settings.hpp"

#include <strings.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace label {

namespace {

PageEnvironment the_environment;

constexpr double points_per_inch = 72;
constexpr double points_per_mm = 72 / 25.4;

struct PaperKind {
    Paper paper;
    const char* name;     // in the options file
    const char* title;    // as the user reads it
    double width, height; // points, upright
    // Other names for it: libpaper's, and common spellings.
    const char* aliases[3];
};

// kind_of indexes this by the Paper value, so the rows must follow the enum's order. In points,
// #10 is 4.125 x 72 = 297 by 684, and A4 about 595 by 842. The zeros of custom are replaced in
// sheet_size_points.
constexpr PaperKind papers[paper_kinds] = {
    {Paper::letter, "LETTER", "Letter", 8.5 * points_per_inch, 11 * points_per_inch, {}},
    {Paper::legal, "LEGAL", "Legal", 8.5 * points_per_inch, 14 * points_per_inch, {}},
    {Paper::a4, "A4", "A4", 210 * points_per_mm, 297 * points_per_mm, {}},
    {Paper::a5, "A5", "A5", 148 * points_per_mm, 210 * points_per_mm, {}},
    {Paper::envelope_10,
     "#10",
     "#10 Envelope",
     4.125 * points_per_inch,
     9.5 * points_per_inch,
     {"COMM10", "COM10", "ENV10"}},
    {Paper::envelope_dl, "DL", "DL Envelope", 110 * points_per_mm, 220 * points_per_mm, {}},
    {Paper::envelope_c5, "C5", "C5 Envelope", 162 * points_per_mm, 229 * points_per_mm, {}},
    {Paper::envelope_c6, "C6", "C6 Envelope", 114 * points_per_mm, 162 * points_per_mm, {}},
    {Paper::envelope_monarch,
     "MONARCH",
     "Monarch Envelope",
     3.875 * points_per_inch,
     7.5 * points_per_inch,
     {}},
    {Paper::custom, "CUSTOM", "Custom Size", 0, 0, {}},
};

const PaperKind& kind_of(Paper paper) {
    return papers[static_cast<int>(paper)];
}

PageSettings default_page(Paper paper, Orientation orientation) {
    PageSettings page{};
    page.cpi = 10;
    page.lpi = 6;
    page.paper = paper;
    page.orientation = orientation;
    page.custom_width = 8.5;
    page.custom_height = 11;
    set_text(page.font, "DejaVu Sans Mono");
    return page;
}

// A decimal number, with a point or a comma, blanks around it allowed; read
// the same whatever the locale says.
bool read_number(const char* text, double* value) {
    char digits[32];
    int n = 0;
    while (*text == ' ')
        ++text;
    for (; *text && *text != ' '; ++text) {
        // Takes 31 characters at most; a longer number is refused, not cut.
        if (n == static_cast<int>(sizeof digits) - 1)
            return false;
        digits[n++] = *text == ',' ? '.' : *text;
    }
    while (*text == ' ')
        ++text;
    // Text left after the blanks is a second word, so 8 1/2 is refused, and so is a text of blanks
    // alone.
    if (*text || n == 0)
        return false;
    double v = 0;
    auto [end, error] = std::from_chars(digits, digits + n, v, std::chars_format::fixed);
    // The whole word must be used up: 1e1 stops at the e, and 1,234.5 has become 1.234.5 and stops
    // at the second point. from_chars also takes inf and nan, which isfinite turns away.
    if (error != std::errc() || end != digits + n || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::string number_text(double value) {
    char text[32];
    // Gives the shortest text that reads back as the same double, with a point in any locale:
    // 16.67 stays 16.67, and 10 gets no decimals.
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

bool read_in_range(const char* text, double least, double most, double* value) {
    double v;
    // Both bounds are allowed. A nan would pass these comparisons, so read_number has to refuse it
    // first.
    if (!read_number(text, &v) || v < least || v > most)
        return false;
    *value = v;
    return true;
}

} // namespace

void configure_page_environment(const PageEnvironment& environment) {
    the_environment = environment;
}

const PageEnvironment& page_environment() {
    return the_environment;
}

PageEnvironment read_page_environment(const char* cpi, const char* lpi, const char* paper) {
    PageEnvironment e;
    // The result can be ignored: on failure e.cpi keeps its 0, which means not overridden.
    if (cpi)
        read_in_range(cpi, fewest_per_inch, most_per_inch, &e.cpi);
    if (lpi)
        read_in_range(lpi, fewest_per_inch, most_per_inch, &e.lpi);
    if (paper && !paper_named(paper, &e.system_paper))
        e.system_paper = Paper::letter;
    return e;
}

PageSettings default_label_page() {
    return default_page(the_environment.system_paper, Orientation::portrait);
}

PageSettings default_envelope_page() {
    return default_page(Paper::envelope_10, Orientation::landscape);
}

std::string page_field_text(const PageSettings& page, PageField field) {
    switch (field) {
    case PageField::pitch:
        return number_text(page.cpi);
    case PageField::line_spacing:
        return number_text(page.lpi);
    case PageField::paper:
        return paper_name(page.paper);
    case PageField::orientation:
        return page.orientation == Orientation::portrait ? "PORTRAIT" : "LANDSCAPE";
    case PageField::custom_width:
        return number_text(page.custom_width);
    case PageField::custom_height:
        return number_text(page.custom_height);
    case PageField::font:
        return page.font;
    }
    return "";
}

bool set_page_field(PageSettings& page, PageField field, const char* text) {
    switch (field) {
    case PageField::pitch:
        return read_in_range(text, fewest_per_inch, most_per_inch, &page.cpi);
    case PageField::line_spacing:
        return read_in_range(text, fewest_per_inch, most_per_inch, &page.lpi);
    case PageField::paper:
        return paper_named(text, &page.paper);
    case PageField::orientation:
        if (::strcasecmp(text, "PORTRAIT") == 0)
            page.orientation = Orientation::portrait;
        else if (::strcasecmp(text, "LANDSCAPE") == 0)
            page.orientation = Orientation::landscape;
        else
            return false;
        return true;
    case PageField::custom_width:
        return read_in_range(text, smallest_paper_inches, largest_paper_inches, &page.custom_width);
    case PageField::custom_height:
        return read_in_range(text, smallest_paper_inches, largest_paper_inches,
                             &page.custom_height);
    case PageField::font:
        // Only an empty name is refused here; whether the font can print is tested by the page
        // form, through check_font, before it stores one.
        if (!*text)
            return false;
        set_text(page.font, text);
        return true;
    }
    return false;
}

const char* paper_name(Paper paper) {
    return kind_of(paper).name;
}

const char* paper_title(Paper paper) {
    return kind_of(paper).title;
}

bool paper_named(const char* name, Paper* paper) {
    for (const PaperKind& kind : papers) {
        bool found = ::strcasecmp(name, kind.name) == 0;
        // Unused alias slots are null and must be passed over before strcasecmp.
        for (const char* alias : kind.aliases)
            found = found || (alias && ::strcasecmp(name, alias) == 0);
        if (found) {
            *paper = kind.paper;
            return true;
        }
    }
    return false;
}

void sheet_size_points(const PageSettings& page, double* width, double* height) {
    const PaperKind& kind = kind_of(page.paper);
    double w = kind.width, h = kind.height;
    // The custom sides are kept in inches, so 8.5 by 11 becomes 612 by 792 points.
    if (page.paper == Paper::custom) {
        w = page.custom_width * points_per_inch;
        h = page.custom_height * points_per_inch;
    }
    // Sizes are held upright, so landscape swaps the sides: a #10 envelope lies 684 wide and 297
    // high.
    bool landscape = page.orientation == Orientation::landscape;
    *width = landscape ? h : w;
    *height = landscape ? w : h;
}

} // namespace label
