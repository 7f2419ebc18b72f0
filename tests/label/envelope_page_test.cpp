// Envelopes as they reach the printer destination: both addresses placed by
// their margins, closed up, "+" lines kept, copies, pauses, and the run.
#include "label_fixture.hpp"

#include "label/printing.hpp"

#include <gtest/gtest.h>

namespace {

using label::settings;
using label_test::blanks;
using label_test::crlf;
using label_test::LabelTest;
namespace keys = host::keys;

class EnvelopePage : public LabelTest {
  protected:
    // Takes the place of the base SetUp without calling it, since start does the same resets for
    // the mode given. With the pause off, a run does not wait for a key before each envelope.
    void SetUp() override {
        start(label::Mode::envelope);
        label::set_text(settings().envelopes.pause, "NO");
    }
    // The fields arrive as plain pointers, so the size is passed along. Each must have room for
    // number_capacity characters and a terminator.
    static void number(char* field, const char* value) {
        label::set_text(field, label::number_capacity + 1, value);
    }
    // Both addresses at the top left, one line an envelope.
    static void tight_layout() {
        label::EnvelopeSettings& e = settings().envelopes;
        // The five address lines are printed even so. The height adds no line ends beyond them,
        // and it replaces the form feed that ends an envelope by default.
        number(e.height, "1");
        for (char* margin : {e.fmtopmar, e.totopmar, e.tolmar, e.fmlmar})
            number(margin, "0");
    }
};

TEST_F(EnvelopePage, DefaultsPlaceTheToAddressAtLineSevenColumnForty) {
    open_data("Ann Smith,12 Main St,Springfield\n");
    label::print_one_envelope();
    // One bare line end and six lines padded to column 40 come first, so the address starts after
    // seven line ends.
    std::string expected = crlf();
    for (int n = 1; n <= 6; ++n)
        expected += blanks(40) + crlf();
    expected += blanks(40) + "Ann Smith" + crlf() + blanks(40) + "12 Main St" + crlf() +
                blanks(40) + "Springfield" + crlf();
    expected += blanks(40) + crlf() + blanks(40) + crlf() + "\f";
    EXPECT_EQ(printed(), expected);

    number(settings().envelopes.height, "20");
    label::print_one_envelope();
    // The text so far has 1 + 6 + 3 + 2 = 12 line ends, so a height of 20 adds 8.
    expected.pop_back(); // no form feed: line ends up to the height
    EXPECT_EQ(printed(), expected + crlf(8));
}

TEST_F(EnvelopePage, SharedLinesPushTheRightAddressAlong) {
    from_lines({"A return address of more than 39 chars!!", "Short"});
    to_lines({"To line"});
    number(settings().envelopes.totopmar, "1");
    number(settings().envelopes.height, "6");
    label::print_one_envelope();
    // The return address starts in column 1 and is 40 characters long, so it ends past column 40
    // and the other address follows without a gap. " Short" takes 6 columns and gets 34 blanks.
    // The six line ends equal the height.
    EXPECT_EQ(printed(), crlf() + " A return address of more than 39 chars!!To line" + crlf() +
                             " Short" + blanks(34) + crlf() + blanks(40) + crlf(1) + blanks(40) +
                             crlf() + blanks(40) + crlf());
}

TEST_F(EnvelopePage, ALeftToAddressIsWrittenFirstOnEachLine) {
    from_lines({"From"});
    to_lines({"To"});
    number(settings().envelopes.fmlmar, "30");
    number(settings().envelopes.tolmar, "5");
    number(settings().envelopes.fmtopmar, "0");
    number(settings().envelopes.totopmar, "0");
    number(settings().envelopes.height, "5");
    label::print_one_envelope();
    // The 5 blanks, the 2 letters of "To" and 23 more blanks reach column 30, where the return
    // address begins.
    std::string expected = blanks(5) + "To" + blanks(23) + "From" + crlf();
    for (int n = 1; n < 5; ++n)
        expected += blanks(30) + crlf(); // filler up to the 'From' column
    EXPECT_EQ(printed(), expected);
}

TEST_F(EnvelopePage, ClosesUpEmptyLinesWithTheirPrefixesAndKeepsPlusLines) {
    to_lines({"Smith", "", "Main St"});
    label::set_text(settings().envelope_block[1].to_prefix, "^[4"); // dropped with its line
    label::set_text(settings().envelope_block[2].to_prefix, "^O");
    number(settings().envelopes.fmtopmar, "0");
    number(settings().envelopes.totopmar, "0");
    number(settings().envelopes.tolmar, "1");
    number(settings().envelopes.fmlmar, "0");
    label::print_one_envelope();
    // "Main St" moves up together with its own prefix, ^O or 0x0F, which is sent after the margin.
    // The line closed up returns as a blank one at the end, so there are still five.
    EXPECT_EQ(printed(), " Smith" + crlf() + " \x0fMain St" + crlf() + " " + crlf() + " " + crlf() +
                             " " + crlf() + "\f");

    // Only the data parts change here; the prefixes set above remain. The "+" keeps its line in
    // place and prints as a blank after the line's prefix.
    to_lines({"Smith", "+", "Main St"});
    label::print_one_envelope();
    EXPECT_EQ(printed(), " Smith" + crlf() +
                             " \x1b"
                             "4 " +
                             crlf() + " \x0fMain St" + crlf() + " " + crlf() + " " + crlf() + "\f");
}

TEST_F(EnvelopePage, AnEmptyToAddressIsNotPrinted) {
    // The record has two fields, so <3> expands to nothing and no line has text. The strings sent
    // before and after printing still go out.
    to_lines({"<3>"});
    open_data("only,two\n");
    label::set_text(settings().envelope_preprt, "SET");
    label::set_text(settings().envelope_postprt, "RESET");
    label::print_one_envelope();
    EXPECT_EQ(printed(), "SETRESET");
}

TEST_F(EnvelopePage, EscapeAtTheSecondPauseEndsTheRunAfterOneEnvelope) {
    open_data("Ann\nBob\n");
    number(settings().envelopes.copies, "3");
    label::set_text(settings().envelopes.pause, "YES");
    tight_layout();
    // The two Enters accept the first and last record offered. The g answers the first pause, and
    // Esc at the second stops the run with two of the three copies of Ann unprinted.
    host::headless_push({keys::Enter, keys::Enter, keys::ch('g'), keys::Esc});
    label::print_envelope_run();
    EXPECT_EQ(printed(), "Ann" + crlf(5));
    EXPECT_EQ(row(12, 10, 63), "Press Any Key When Envelope Is Ready (Escape To Quit) ");
    EXPECT_EQ(label::merge_file().current, 2); // advanced after the stop
}

TEST_F(EnvelopePage, TheRunPrintsEachRecordOfTheRangeAndStopsAtABlankRecord) {
    open_data("Ann\nBob\n\nDan\n");
    number(settings().envelopes.copies, "2");
    tight_layout();
    // The run starts at record 2, and Enter accepts the last record offered. Dan lies within that
    // range but behind the blank record, so he is never reached.
    host::headless_type("2\r");
    host::headless_push(keys::Enter);
    label::print_envelope_run();
    std::string bob = "Bob" + crlf(5);
    EXPECT_EQ(printed(), bob + bob); // the blank third record ends the run
}

TEST_F(EnvelopePage, TheRunPrintsALastLineWithoutALineEnd) {
    open_data("Ann\r\nBob");
    tight_layout();
    host::headless_push({keys::Enter, keys::Enter});
    label::print_envelope_run();
    EXPECT_EQ(printed(), "Ann" + crlf(5) + "Bob" + crlf(5));
}

TEST_F(EnvelopePage, ManualEntryPrintsTheTypedAddress) {
    to_lines({"Occupant", "1 Elm St"});
    number(settings().envelopes.copies, "2");
    tight_layout();
    // Without a data file the run asks for no range, so no keys are scripted. The copies alone
    // decide how many envelopes are printed, each with 1 + 4 = 5 line ends.
    label::print_envelope_run();
    std::string one = "Occupant" + crlf() + "1 Elm St" + crlf(4);
    EXPECT_EQ(printed(), one + one);
}

} // namespace
