// Address lines cut to fit: the totals after a run count the lines that lost
// their end to the label's pitch, to the 37 characters of a label line or
// to the 78 of an envelope line, and the address windows mark a line of the
// record in hand that will be cut.
#include "label_fixture.hpp"

#include "label/address_block.hpp"
#include "label/main_screen.hpp"
#include "label/printing.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using label::settings;
using label_test::LabelTest;
namespace keys = host::keys;

constexpr char32_t cut_mark = U'\u25BA'; // ►, code page 437's 10h
constexpr char32_t frame = U'\u2502';    // │

class LinesCutToFit : public LabelTest {
  protected:
    static void number(char* field, const char* value) {
        label::set_text(field, label::number_capacity + 1, value);
    }
    // The totals line a run leaves on row 12, waiting for its key.
    static std::string totals_after(void (*run)()) {
        if (label::data_file_open())
            host::headless_push({keys::Enter, keys::Enter}); // the whole range
        run();
        EXPECT_THROW(label::show_print_totals(), host::HeadlessKeysExhausted);
        std::string text = host::headless_text(12, 2, 78);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

const std::string forty(40, 'x');

TEST_F(LinesCutToFit, TheTotalsCountTheLinesPrintedCut) {
    const std::string name_of_40 = forty + ",12 Main St\n";
    struct Case {
        const char* what;
        label::Mode mode;
        std::string data; // none: manual entry
        std::vector<const char*> lines;
        const char* wbl;
        const char* copies;
        const char* hbl;
        const char* totals;
    } cases[] = {
        {"every line fits",
         label::Mode::label,
         "Samuel Rodriguez,12 Main St\nAnn Lee,1 Elm St\n",
         {"<1>", "<2>"},
         "40",
         "1",
         "6",
         "2 Labels On 1 Page Printed - Press Any Key"},
        {"the pitch cuts",
         label::Mode::label,
         "Samuel Rodriguez,12 Main St\nAnn Lee,1 Elm St\n",
         {"<1>", "<2>"},
         "10",
         "1",
         "6",
         "2 Labels On 1 Page Printed, 2 Lines Cut To Fit - Press Any Key"},
        {"a line of pitch less one fits",
         label::Mode::label,
         "123456789,12345678\n",
         {"<1>", "<2>"},
         "10",
         "1",
         "6",
         "1 Label On 1 Page Printed - Press Any Key"},
        {"37 characters cut",
         label::Mode::label,
         name_of_40,
         {"<1>", "<2>"},
         "40",
         "1",
         "6",
         "1 Label On 1 Page Printed, 1 Line Cut To Fit - Press Any Key"},
        {"only blanks lost",
         label::Mode::label,
         std::string(35, 'y') + ",\n",
         {"<1>          <2>"},
         "40",
         "1",
         "6",
         "1 Label On 1 Page Printed - Press Any Key"},
        {"each copy",
         label::Mode::label,
         name_of_40,
         {"<1>"},
         "40",
         "3",
         "6",
         "3 Labels On 1 Page Printed, 3 Lines Cut To Fit - Press Any Key"},
        {"a line not printed",
         label::Mode::label,
         "Ann," + forty + "\n",
         {"<1>", "<2>"},
         "40",
         "1",
         "1",
         "1 Label On 1 Page Printed - Press Any Key"},
        {"manual entry",
         label::Mode::label,
         "",
         {"Samuel Rodriguez"},
         "10",
         "1",
         "6",
         "20 Labels On 1 Page Printed, 20 Lines Cut To Fit - Press Any Key"},
        {"an envelope's 78 characters",
         label::Mode::envelope,
         std::string(78, 'z') + "," + std::string(79, 'w') + "\n",
         {"<1>", "<2>"},
         "",
         "1",
         "",
         "1 Envelope Printed, 1 Line Cut To Fit - Press Any Key"},
        {"envelope copies",
         label::Mode::envelope,
         "Ann," + std::string(80, 'w') + "\n",
         {"<1>", "<2>"},
         "",
         "2",
         "",
         "2 Envelopes Printed, 2 Lines Cut To Fit - Press Any Key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.mode);
        if (!c.data.empty())
            open_data(c.data);
        if (c.mode == label::Mode::label) {
            label_lines(c.lines);
            number(settings().labels.wbl, c.wbl);
            number(settings().labels.copies, c.copies);
            number(settings().labels.hbl, c.hbl);
            EXPECT_EQ(totals_after(label::print_label_run), c.totals);
        } else {
            to_lines(c.lines);
            number(settings().envelopes.pause, "NO");
            number(settings().envelopes.copies, c.copies);
            EXPECT_EQ(totals_after(label::print_envelope_run), c.totals);
        }
        label::reset_print_state();
        label::reset_merge_file();
    }
}

// A run stopped by Esc counts the lines it printed, no more.
TEST_F(LinesCutToFit, AStoppedRunCountsWhatItPrinted) {
    std::string data;
    for (int i = 0; i < 50; ++i)
        data += forty + "\n";
    open_data(data);
    label_lines({"<1>"});
    host::headless_push({keys::Enter, keys::Enter, keys::Esc}); // Esc after the first line
    label::print_label_run();
    EXPECT_THROW(label::show_print_totals(), host::HeadlessKeysExhausted);
    EXPECT_NE(host::headless_text(12).find("2 Lines Cut To Fit"), std::string::npos)
        << host::headless_text(12);
}

// The windows mark a line of the record in hand that will be cut: ► on the
// frame beside it, and a label line's characters past the pitch in the
// reverse attribute; a line that fits keeps its frame and its attribute.
TEST_F(LinesCutToFit, TheAddressWindowsMarkALineThatWillBeCut) {
    const int reverse = screen::reverse_attr();
    const int normal = screen::normal_attr();
    open_data("Samuel Rodriguez,12 Main St," + forty + "\n");
    label_lines({"<1>", "<2>", "<3>"});
    number(settings().labels.wbl, "14");
    label::draw_title_screen();
    label::paint_main_screen();
    // "Samuel Rodrig" prints, "uez" does not; "12 Main St" fits; the 40
    // characters lose three to the line's 37 and more to the pitch.
    EXPECT_EQ(host::headless_glyph(6, 78), cut_mark);
    EXPECT_EQ(host::headless_attr(6, 41 + 12), static_cast<unsigned>(normal));
    for (int col = 41 + 13; col < 41 + 16; ++col)
        EXPECT_EQ(host::headless_attr(6, col), static_cast<unsigned>(reverse)) << col;
    EXPECT_EQ(host::headless_attr(6, 41 + 16), static_cast<unsigned>(normal));
    EXPECT_EQ(host::headless_glyph(7, 78), frame);
    EXPECT_EQ(host::headless_attr(7, 41 + 9), static_cast<unsigned>(normal));
    EXPECT_EQ(host::headless_glyph(8, 78), cut_mark);
    EXPECT_EQ(host::headless_glyph(6, 39), frame) << "the prefix lines are codes";

    // Wide labels: only the line of 40 characters is cut, past the window.
    number(settings().labels.wbl, "40");
    label::paint_main_screen();
    EXPECT_EQ(host::headless_glyph(6, 78), frame);
    EXPECT_EQ(host::headless_attr(6, 41 + 13), static_cast<unsigned>(normal));
    EXPECT_EQ(host::headless_glyph(8, 78), cut_mark);
    EXPECT_EQ(host::headless_attr(8, 41 + 36), static_cast<unsigned>(normal));
}

TEST_F(LinesCutToFit, TheEnvelopeWindowsMarkALineOfMoreThan78Characters) {
    start(label::Mode::envelope);
    open_data("Ann," + std::string(78, 'w') + "," + std::string(79, 'v') + "\n");
    to_lines({"<1>", "<2>", "<3>"});
    label::set_text(settings().envelope_block[0].from_data, "<3>");
    label::draw_title_screen();
    label::paint_main_screen();
    EXPECT_EQ(host::headless_glyph(6, 39), cut_mark) << "'From' line 1";
    EXPECT_EQ(host::headless_glyph(6, 78), frame);
    EXPECT_EQ(host::headless_glyph(7, 78), frame) << "78 characters fit";
    EXPECT_EQ(host::headless_glyph(8, 78), cut_mark);
}

// The editor shows the mark as the line is typed, and takes it away again.
TEST_F(LinesCutToFit, TheEditorMarksTheLineAsItIsEdited) {
    open_data("Samuel Rodriguez\n");
    number(settings().labels.wbl, "14");
    label::draw_title_screen();
    label::paint_main_screen();
    EXPECT_EQ(host::headless_glyph(6, 78), cut_mark);
    // Line 1 becomes "Sam": the next pass of the editor shows no mark.
    host::headless_push({keys::Del, keys::Del, keys::Del});
    host::headless_type("Sam\r");
    EXPECT_THROW(label::edit_address_lines(), host::HeadlessKeysExhausted);
    EXPECT_EQ(host::headless_text(6, 41, 44), "Sam ");
    EXPECT_EQ(host::headless_glyph(6, 78), frame);
}

} // namespace
