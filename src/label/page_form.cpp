// The page form: pitch, line spacing, paper, orientation and font of the
// mode's printed page. A value the page cannot take is said on row 12 and
// the old one kept.
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "label/page_settings.hpp"
#include "label/private/form_painting.hpp"
#include "label/problem_report.hpp"
#include "label/settings.hpp"
#include "screen/line_editor.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"
#include "typeset/pdf_document.hpp"

#include <string>

namespace label {

namespace {

// The eight items fill rows 10 to 17, and their 46 characters fill columns 31 to 76, just inside
// these corners. One more item needs form_bottom moved down by one.
constexpr int form_top = 9, form_left = 30, form_bottom = 18, form_right = 77;
constexpr int value_at = 26; // where values go in the item texts
constexpr int number_width = 8;

// The numbers index item_text, item_list and descriptions, and page_form compares the menu's
// result with them, so all must keep this order. The last name, items, is the count.
enum Item { exit_item, pitch, line_spacing, paper, orientation, width, height, font, items };

// Writable, because paint_page_form writes the current values into these texts from character 26
// on.
char item_text[items][47] = {
    " Exit To Setup Menu       Now                 ",
    " Characters Per Inch                          ",
    " Lines Per Inch                               ",
    " Paper Size                                   ",
    " Orientation                                  ",
    " Width Of Custom Paper                        ",
    " Height Of Custom Paper                       ",
    " Font For PDF Pages                           ",
};
char* item_list[items + 1];
const char* const descriptions[] = {
    "Return to setup menu",
    "Characters per inch across the page (10 pica, 12 elite, 15, 16.67 ...)",
    "Lines per inch down the page (6 or 8 on most printers)",
    "The paper or envelope the page is printed on",
    "Portrait (upright) or landscape (lying down)",
    "Width in inches of the custom paper, upright",
    "Height in inches of the custom paper, upright",
    "Monospaced font of typeset (PDF) pages, found by fontconfig",
};

const char* form_title() {
    return settings().mode == Mode::label ? "Page Of Labels: Pitch And Paper"
                                          : "Page Of Envelopes: Pitch And Paper";
}

// In the order of the Paper values: choose_paper turns the chosen index straight into a Paper, so
// a line out of place would select another sheet.
const char* const paper_items[] = {" Letter              8.5 x 11 in",
                                   " Legal               8.5 x 14 in",
                                   " A4                  210 x 297 mm",
                                   " A5                  148 x 210 mm",
                                   " #10 Envelope        4 1/8 x 9 1/2 in",
                                   " DL Envelope         110 x 220 mm",
                                   " C5 Envelope         162 x 229 mm",
                                   " C6 Envelope         114 x 162 mm",
                                   " Monarch Envelope    3 7/8 x 7 1/2 in",
                                   " Custom Size         width and height below",
                                   nullptr};
const char* const paper_descriptions[] = {
    "US letter paper",
    "US legal paper",
    "ISO A4 paper",
    "ISO A5 paper",
    "US business envelope",
    "ISO envelope for A4 folded in three",
    "ISO envelope for A4 folded once",
    "ISO envelope for A4 folded twice",
    "US envelope for personal letters",
    "Any sheet from 1 to 100 inches each way",
};
static_assert(sizeof paper_descriptions / sizeof paper_descriptions[0] == paper_kinds);

// What the page cannot take, for the field being changed.
const char* refusal(Item item) {
    switch (item) {
    case pitch:
        return "Characters Per Inch Must Be From 1 To 100";
    case line_spacing:
        return "Lines Per Inch Must Be From 1 To 100";
    case width:
        return "The Paper Width Must Be From 1 To 100 Inches";
    case height:
        return "The Paper Height Must Be From 1 To 100 Inches";
    default:
        return "";
    }
}

// Holds only for the four items with a number: whatever is not named falls to custom_height.
PageField field_of(Item item) {
    switch (item) {
    case pitch:
        return PageField::pitch;
    case line_spacing:
        return PageField::line_spacing;
    case width:
        return PageField::custom_width;
    default:
        return PageField::custom_height;
    }
}

const char* field_topic(Item item) {
    switch (item) {
    case pitch:
        return "cpi";
    case line_spacing:
        return "lpi";
    default:
        return "custsize";
    }
}

// A reference into the settings, so what the form changes is stored at once, with nothing to copy
// back on leaving.
PageSettings& mode_page() {
    return settings().mode == Mode::label ? settings().label_page : settings().envelope_page;
}

// Rewrites the values from the settings before painting, so calling it after a change is enough to
// show it. The exit item keeps its fixed text.
void paint_page_form() {
    const PageSettings& page = mode_page();
    for (int i = 0; i < items; ++i)
        item_list[i] = item_text[i];
    item_list[items] = nullptr;
    std::string inches = " in";
    write_item_value(item_text[pitch], value_at, page_field_text(page, PageField::pitch).c_str());
    write_item_value(item_text[line_spacing], value_at,
                     page_field_text(page, PageField::line_spacing).c_str());
    write_item_value(item_text[paper], value_at, paper_title(page.paper));
    write_item_value(item_text[orientation], value_at,
                     page.orientation == Orientation::portrait ? "Portrait" : "Landscape");
    write_item_value(item_text[width], value_at,
                     (page_field_text(page, PageField::custom_width) + inches).c_str());
    write_item_value(item_text[height], value_at,
                     (page_field_text(page, PageField::custom_height) + inches).c_str());
    write_item_value(item_text[font], value_at, page.font);
    paint_form(form_top, form_left, form_bottom, form_right, form_title(), item_list, items - 1);
}

// Says on row 12 why a value was not taken, until a key; the row is then
// given back to the form and the main screen under it.
void refuse(const char* why) {
    report_problem(why, nullptr, "- Press Any Key");
    // Row 12 is also the row of Lines Per Inch (9 + 1 + 2), so that item is gone from the form
    // until paint_page_form runs again.
    clear_row(12, 1, 78);
}

// A number edited in its item; what the page cannot take is said and the
// old value kept.
void edit_number(Item item) {
    // Item 0 is on the row below form_top, so width, item 5, is edited on row 15.
    int row = form_top + 1 + item;
    screen::put_text(row, form_left + 1, screen::intense_attr(), item_text[item]);
    PageSettings& page = mode_page();
    // The bare number, without the " in" the form shows, since read_number would refuse the unit
    // as a second word.
    std::string now = page_field_text(page, field_of(item));
    char buffer[number_width + 1];
    bool take;
    edit_copy(row, form_left + 1 + value_at, number_width, now.c_str(), buffer, field_topic(item),
              &take);
    // The buffer counts only when take is set. set_page_field leaves the page alone when it
    // returns false: 0.5 for the pitch is refused and the old pitch stays, while 16,67 is stored
    // as 16.67.
    if (take && !set_page_field(page, field_of(item), buffer))
        refuse(refusal(item));
}

void choose_paper() {
    PageSettings& page = mode_page();
    for (;;) {
        int chosen = run_menu(form_top + 2, form_left + 2, static_cast<int>(page.paper),
                              paper_items, paper_descriptions, "Paper Size");
        if (chosen == screen::menu_help) {
            screen::show_help("paper");
            continue;
        }
        // Leaving without a choice keeps the paper, and the custom size is not asked for.
        if (chosen < 0)
            return;
        page.paper = static_cast<Paper>(chosen);
        break;
    }
    // Custom paper has no size in the table, so both sides are asked for at once. A side that is
    // refused keeps its old value, and the paper stays custom.
    if (page.paper == Paper::custom) {
        paint_page_form();
        edit_number(width);
        // Shows the new width, and fills row 12 again if refuse cleared it, before the height is
        // edited.
        paint_page_form();
        edit_number(height);
    }
}

// The font is typed on row 12, as long as its field; one that cannot print
// is said and the old one kept.
void edit_font() {
    PageSettings& page = mode_page();
    clear_row(12, 1, 78);
    screen::put_text(12, 2, screen::intense_attr(), "Font For PDF Pages:");
    char buffer[font_capacity + 1];
    bool take;
    // Edited in a buffer of its own, so page.font stays whole until the new name has passed the
    // checks below.
    edit_copy(12, 22, font_capacity, page.font, buffer, "font", &take);
    clear_row(12, 1, 78);
    if (!take)
        return;
    // Blanks alone become an empty name here, which the next test refuses before check_font is
    // asked.
    screen::trim_right(buffer);
    typeset::TypesetProblem problem;
    if (!buffer[0]) {
        refuse("A Font Must Be Named");
    } else if (typeset::check_font(buffer, &problem) != 0) {
        refuse(typeset_problem_text(problem).c_str());
    } else {
        set_text(page.font, buffer);
    }
}

} // namespace

void page_form() {
    int current = pitch;
    for (;;) {
        paint_page_form();
        int result = run_menu(form_top, form_left, current, item_list, descriptions, form_title());
        // Esc does the same as the exit item: changes were stored as they were made, so none are
        // undone.
        if (result == exit_item || result == screen::menu_esc)
            break;
        if (result == screen::menu_help) {
            screen::show_help("page");
            current = screen::menu_help;
            continue;
        }
        current = result;
        switch (result) {
        case paper:
            choose_paper();
            break;
        case orientation: {
            PageSettings& page = mode_page();
            page.orientation = page.orientation == Orientation::portrait ? Orientation::landscape
                                                                         : Orientation::portrait;
            break;
        }
        case font:
            edit_font();
            break;
        // Pitch, line spacing, width and height are left. The custom sides can be edited with any
        // paper selected, but set the sheet's size only when it is custom.
        default:
            edit_number(static_cast<Item>(result));
            break;
        }
    }
    // The form was painted over the main screen, so the title, the record and the rest are drawn
    // again.
    draw_title_screen();
    reshow_record();
    paint_main_screen();
}

} // namespace label
