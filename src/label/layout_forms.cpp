// The layout forms: label page and envelope geometry, pauses and the
// printer set-up and reset strings.
#include "label/main_screen.hpp"
#include "label/menus.hpp"
#include "label/merge_file.hpp"
#include "label/private/form_painting.hpp"
#include "label/settings.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cstring>

namespace label {

namespace {

// One form: its geometry and the settings behind its items.
struct LayoutForm {
    int top, bottom, right;    // frame; the left column is 40
    // Has to be top + 2, where paint_form puts item 1: 11 for the label form, 13 for the envelope
    // form.
    int first_value_row;       // row of item 1
    // Both forms keep four characters from here to the end of the text, enough for a
    // three-character number and a blank.
    int value_at;              // character of the item text where values go
    int value_items;           // items 1..value_items hold numbers
    // Must be value_items + 1, since painting reads values[i - 1] for the items before it. The
    // set-up and reset strings are the two items after it, which is how run_form gets their index.
    int pause_item;            // the toggle
    bool pause_on_when_no;     // label form: "N..." turns into YES
    bool clear_before_strings; // label form clears row 12 before a string edit
    const char* title;
    const char* help_topic;
    char** items; // mutable item texts, nullptr-terminated
    const char* const* descriptions;
    // These point at the settings' own text, so an edit through the form changes the settings at
    // once, even though the form is passed as const.
    char* const* values; // settings of items 1..value_items
    const char* const* value_topics;
    char* pause;
    char* strings[2]; // set-up and reset
};

// Writable, because painting puts the current values into them. Each text fills its row inside the
// frame, columns 41 to 74.
char label_item_text[12][35] = {
    " Exit To Setup Menu           Now ", " Page Length (0=Use FF)           ",
    " Top Margin of Page               ", " Left Margin Of Page              ",
    " Height Between Labels            ", " Width Between Labels             ",
    " Number Of Labels Across          ", " Vertical Count Of Labels         ",
    " Copies Of Each Label             ", " Stop For Label Page Feed         ",
    " Initialize Before Printing       ", " Reset After Printing             ",
};
char* label_items[13];
const char* const label_descriptions[] = {
    "Return to setup menu",
    "Number of lines on physical page",
    "Number of blank lines from top of page to 1st address",
    "Number of blank columns from left edge of page to first address",
    "Number of lines from top of a label to top of the next label",
    "Number of columns from left edge of a label to left edge of next label",
    "Number of labels across the page",
    "Number of labels down the page",
    "Number of copies of each label to print",
    "'Yes' causes pause at end of page, 'No' for continuous feed",
    "Commands to printer to set cpi, lpi, font, etc. (blank for most printers)",
    "Commands to reset the printer when done (blank for most printers)",
};
// In the order of items 1 to 8, as the values in label_form are. A new number item needs an entry
// at the same place in the texts, descriptions, topics and values.
const char* const label_topics[] = {"paglen", "topmar",   "leftmar",  "hbl",
                                    "wbl",    "noacross", "noupdown", "copies"};

// Two characters wider than the label texts, which is why the envelope form has its values at 32
// and its right edge at 77.
char envelope_item_text[10][37] = {
    " Exit To Main Menu              Now ", " Height Of Envelope (0=FF)          ",
    " 'From' Address Top Margin          ", " 'To' Address Top Margin            ",
    " Left Margin Of 'From' Address      ", " Margin Left Of 'To' Address        ",
    " Copies Of Each Envelope            ", " Pause For Envelope Feed            ",
    " Initialize Before Printing         ", " Reset After Printing               ",
};
char* envelope_items[11];
const char* const envelope_descriptions[] = {
    "Return to main envelope program menu",
    "Number of lines to the next envelope (use 0 if form feed desired)",
    "Number of blank lines from top of envelope to the 'From' address",
    "Number of blank lines from top of envelope to the 'To' address",
    "Number of spaces from the left edge of envelope to the 'From' Address",
    "Number of spaces from the left edge of envelope to the 'To' Address",
    "Number of copies of each envelope to print",
    "'Yes' causes pause on each envelope, 'No' for continuous feed",
    "Command to put printer in envelope mode (blank for most printers)",
    "Command to reset the printer when done (blank for most printers)",
};
const char* const envelope_topics[] = {"height", "fmtopmar", "totopmar",
                                       "fmlmar", "tolmar",   "copies"};

LayoutForm label_form() {
    Settings& s = settings();
    LabelSettings& l = s.labels;
    for (int i = 0; i < 12; ++i)
        label_items[i] = label_item_text[i];
    label_items[12] = nullptr;
    // Static because the form returned keeps a pointer to it; filled anew on each call.
    static char* values[8];
    char* v[8] = {l.paglen, l.topmar, l.leftmar, l.hbl, l.wbl, l.noacross, l.noupdown, l.copies};
    std::memcpy(values, v, sizeof values);
    return LayoutForm{9,
                      22,
                      75,
                      11,
                      30,
                      8,
                      9,
                      true,
                      true,
                      "Layout Of Labels Page Menu",
                      "layoutl",
                      label_items,
                      label_descriptions,
                      values,
                      label_topics,
                      l.pause,
                      {s.label_preprt, s.label_postprt}};
}

// Works as label_form does, with six numbers, so the pause is item 7 and the strings are items 8
// and 9.
LayoutForm envelope_form() {
    Settings& s = settings();
    EnvelopeSettings& e = s.envelopes;
    for (int i = 0; i < 10; ++i)
        envelope_items[i] = envelope_item_text[i];
    envelope_items[10] = nullptr;
    static char* values[6];
    char* v[6] = {e.height, e.fmtopmar, e.totopmar, e.fmlmar, e.tolmar, e.copies};
    std::memcpy(values, v, sizeof values);
    return LayoutForm{11,
                      21,
                      77,
                      13,
                      32,
                      6,
                      7,
                      false,
                      false,
                      "Layout Of Envelope Menu",
                      "layoute",
                      envelope_items,
                      envelope_descriptions,
                      values,
                      envelope_topics,
                      e.pause,
                      {s.envelope_preprt, s.envelope_postprt}};
}

// Each value under "Now" in its item, then the form.
void paint_layout_form(const LayoutForm& f) {
    // The pause item takes its text from its own setting, since values holds just the numbers. The
    // two printer strings are not written into their items.
    for (int i = 1; i <= f.pause_item; ++i)
        write_item_value(f.items[i], f.value_at, i == f.pause_item ? f.pause : f.values[i - 1]);
    paint_form(f.top, 40, f.bottom, f.right, f.title, f.items, f.pause_item);
}

// Edits a number in place. For item 3 of the label form that is row 11 + 3 - 1 = 13, with the
// field at column 41 + 30 = 71, right over the value shown.
void edit_value(const LayoutForm& f, int item) {
    int row = f.first_value_row + item - 1;
    screen::put_text(row, 41, screen::intense_attr(), f.items[item]);
    char buffer[number_capacity + 1];
    bool take;
    edit_copy(row, 41 + f.value_at, 3, f.values[item - 1], buffer, f.value_topics[item - 1], &take);
    // After Esc or on a negative number the old setting stays, and the next painting shows it
    // again.
    if (take && decimal_value(buffer) >= 0)
        set_text(f.values[item - 1], number_capacity + 1, buffer);
}

// Each form tests for one capital letter, N for labels and Y for envelopes. Any other text, blank
// or lower case included, becomes NO on the label form and YES on the envelope form.
void toggle_pause(const LayoutForm& f) {
    bool starts_with = f.pause[0] == (f.pause_on_when_no ? 'N' : 'Y');
    const char* on = f.pause_on_when_no ? "YES" : "NO";
    const char* off = f.pause_on_when_no ? "NO" : "YES";
    set_text(f.pause, number_capacity + 1, starts_with ? on : off);
}

// Edits a string on row 12 across the screen, as a field of 49 columns is wider than the form. The
// row cuts through the form itself, which run_form paints again afterwards.
void edit_printer_string(const LayoutForm& f, int which, int item) {
    if (f.clear_before_strings)
        clear_row(12, 1, 78);
    screen::put_text(12, 2, screen::intense_attr(), f.items[item]);
    char buffer[printer_string_capacity + 1];
    bool take;
    edit_copy(12, 30, 49, f.strings[which], buffer, which == 0 ? "preprt" : "postprt", &take);
    if (take)
        set_text(f.strings[which], printer_string_capacity + 1, buffer);
    // Painting the form again covers only the columns inside its frame, so the rest of the edit
    // row has to be cleared here.
    clear_row(12, 1, 78);
}

// Acts on one item per pass until Exit or Esc. Edits are in the settings as soon as they are made,
// so leaving with Esc undoes none of them.
void run_form(const LayoutForm& f) {
    int current = 1;
    for (;;) {
        paint_layout_form(f);
        int result = run_menu(f.top, 40, current, f.items, f.descriptions, f.title);
        if (result == 0 || result == screen::menu_esc)
            break;
        if (result == screen::menu_help) {
            screen::show_help(f.help_topic);
            current = screen::menu_help;
            continue;
        }
        // The item just used stays current for the next pass. Numbers come first, then the pause,
        // then the strings: on the label form item 10 gives index 10 - 9 - 1 = 0, the set-up
        // string, and item 11 gives 1, the reset string.
        current = result;
        if (result <= f.value_items)
            edit_value(f, result);
        else if (result == f.pause_item)
            toggle_pause(f);
        else
            edit_printer_string(f, result - f.pause_item - 1, result);
    }
    // The form and the string row were drawn over the main screen, so it is built up again from
    // the title.
    draw_title_screen();
    reshow_record();
    paint_main_screen();
}

} // namespace

void label_layout_form() {
    run_form(label_form());
}
void envelope_layout_form() {
    run_form(envelope_form());
}

} // namespace label
