// Label pages as they reach the printer destination, byte for byte: margins,
// rows of labels across and down, copies, close-up, cuts, page ends, the
// set-up and reset strings, and the ways a run stops.
#include "label_fixture.hpp"

#include "label/main_screen.hpp"
#include "label/printing.hpp"
#include "screen/primitives.hpp"
#include "support/cups_server.hpp"
#include "support/dos_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using label::settings;
using label_test::blanks;
using label_test::crlf;
using label_test::LabelTest;
namespace keys = host::keys;

// One printed line: margin blanks, then each label's text padded to the
// pitch, but the last one.
std::string line(int margin, std::vector<std::string> labels, int pitch = 40) {
    // The padding counts from each label's own length, so "Ann" at pitch 40 is followed by 37
    // blanks. The last label gets none, yet an empty last label still leaves the pads before it:
    // line(3, {"", ""}) is 43 blanks and CR LF. An empty list gives the margin alone.
    std::string s = blanks(margin);
    for (std::size_t k = 0; k < labels.size(); ++k) {
        s += labels[k];
        if (k + 1 < labels.size())
            s += blanks(pitch - static_cast<int>(labels[k].size()));
    }
    return s + crlf();
}

// Each record ends with a line feed, the last one too, so a file of n records has n line ends;
// tests of an unended last line write their own data.
std::string records(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += "Name " + std::to_string(i) + ",Street " + std::to_string(i) + "\n";
    return s;
}

// Changes the page layout by field name and answers the range prompts, so that a test states just
// what differs from the default layout.
class LabelPage : public LabelTest {
  protected:
    // The table holds plain pointers, which lose the size of the array, so the capacity is passed
    // to set_text by hand. A name that is not in the table changes nothing and the default stays
    // in force.
    static void layout(const char* field_name, const char* value) {
        label::LabelSettings& l = settings().labels;
        struct {
            const char* name;
            char* field;
        } fields[] = {{"paglen", l.paglen},     {"topmar", l.topmar}, {"leftmar", l.leftmar},
                      {"hbl", l.hbl},           {"wbl", l.wbl},       {"noacross", l.noacross},
                      {"noupdown", l.noupdown}, {"copies", l.copies}, {"pause", l.pause}};
        for (auto& f : fields)
            if (std::string(f.name) == field_name)
                label::set_text(f.field, label::number_capacity + 1, value);
    }
    // A run over the whole file: both range prompts taken as offered.
    static void run_all() {
        // The keys must be queued before the run starts, because the prompts read them from this
        // queue while print_label_run is working.
        host::headless_push({keys::Enter, keys::Enter});
        label::print_label_run();
    }
};

// The default page is one top line end, a margin of 3 and two labels across at pitch 40, with five
// text lines and one blank line to a row. One row thus uses 1 + 6 = 7 lines, and 53 line ends
// bring the page to 60. Empty label lines still carry their margin and pad.
TEST_F(LabelPage, DefaultsPrintTwoAcrossAndFillThePageToSixtyLines) {
    open_data("Ann\nBob\n");
    run_all();
    std::string expected = crlf() + line(3, {"Ann", "Bob"});
    for (int i = 0; i < 4; ++i)
        expected += line(3, {"", ""});
    expected += crlf();       // the sixth line of the row
    expected += crlf(60 - 7); // page end by line count
    EXPECT_EQ(printed(), expected);
}

// Two copies of record 5 take two of the three places. The third stays empty because record 6 lies
// outside the range 5 to 5, though it has been read to fill that place.
TEST_F(LabelPage, CopiesFillTheRowAndTheRangeEndsIt) {
    open_data(records(8));
    layout("copies", "2");
    layout("noacross", "3");
    host::headless_type("5\r5\r");
    label::print_label_run();
    std::string expected =
        crlf() + line(3, {"Name 5", "Name 5", ""}) + line(3, {"Street 5", "Street 5", ""});
    // With the two lines above, these make up the five text lines of a label.
    for (int i = 0; i < 3; ++i)
        expected += line(3, {"", "", ""});
    expected += crlf() + crlf(53);
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(label::merge_file().current, 6); // read, never printed
}

// The screen follows a long run only when a frame is due (the headless
// screen never is), yet the run ends with the screen a repaint for the
// record in hand gives, and its totals.
TEST_F(LabelPage, ALongRunEndsShowingTheRecordInHandAndTheTotals) {
    // 2000 records leave some beyond the range's end at 1500, so the run finishes with a real
    // record in hand, number 1501, and not at the end of the file.
    open_data(records(2000));
    label::draw_title_screen();
    label::paint_main_screen();
    host::headless_type("1\r1500\r");
    label::print_label_run();
    EXPECT_EQ(label::merge_file().current, 1501); // read, never printed
    // The rows are saved before anything is repainted; taken after reshow_record they would be
    // compared with themselves. Row r lies at index r - 3.
    std::vector<std::string> after;
    for (int r = 3; r <= 21; ++r)
        after.push_back(row(r));
    EXPECT_NE(after[14 - 3].find(" Record: 1501  <1:Name 1501> <2:Street 1501>"), std::string::npos)
        << after[14 - 3];
    EXPECT_NE(after[6 - 3].find("Name 1501"), std::string::npos) << after[6 - 3];
    label::reshow_record();
    label::paint_main_screen();
    for (int r = 3; r <= 21; ++r)
        EXPECT_EQ(after[static_cast<std::size_t>(r - 3)], row(r)) << "row " << r;
    // The totals wait for a key and none is queued, so the call throws after drawing its line,
    // which stays on row 12 to be read. Two across and ten down make 20 labels a page, and 1500 /
    // 20 = 75.
    EXPECT_THROW(label::show_print_totals(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(12, 2, 48), "1500 Labels On 75 Pages Printed - Press Any Key");
}

// Fields 2 and 3 are empty, so "Main St" and "Springfield" move up under "Ann". The blank lines
// gather at the foot and the label keeps its five lines.
TEST_F(LabelPage, ClosesUpEmptyLinesOfEachLabel) {
    open_data("Ann,,,Main St,Springfield\n");
    layout("noacross", "1");
    // With a page length of 0 the page ends with a form feed in place of counted line ends.
    layout("paglen", "0");
    layout("noupdown", "1");
    run_all();
    EXPECT_EQ(printed(), crlf() + line(3, {"Ann"}) + line(3, {"Main St"}) +
                             line(3, {"Springfield"}) + line(3, {""}) + line(3, {""}) + "\f");
}

// At pitch 10 a label keeps 9 characters, so one blank always parts it from its neighbour. Both
// lines of the label merge field 1, and the two copies fill the two places across.
TEST_F(LabelPage, CutsLinesToOneLessThanThePitch) {
    open_data("123456789012345,x\n");
    label::set_text(settings().label_block[1].data, "<1>");
    layout("wbl", "10");
    layout("noacross", "2");
    layout("noupdown", "1");
    layout("hbl", "2");
    layout("paglen", "0");
    layout("copies", "2");
    // The margin comes out as half of this setting, an odd one rounded up: 4 gives 2 blanks here,
    // and 9999 gives 5000 in the test of the widest line.
    layout("leftmar", "4");
    run_all();
    EXPECT_EQ(printed(),
              crlf() + "  123456789 123456789" + crlf() + "  123456789 123456789" + crlf() + "\f");
}

// The widest layout the forms take: a line far longer than the output the
// program gathers before it writes, yet every margin blank and pad is there.
TEST_F(LabelPage, ALineWiderThanTheGatheredOutputComesOutWhole) {
    // The line is 5000 + 9999 + 9999 + 2 = 25000 characters before its CR LF.
    open_data("Ann\nBob\nCy\n");
    layout("wbl", "9999");
    layout("leftmar", "9999");
    layout("noacross", "3");
    layout("noupdown", "1");
    layout("hbl", "1");
    layout("paglen", "0");
    run_all();
    EXPECT_EQ(printed(), crlf() + line(5000, {"Ann", "Bob", "Cy"}, 9999) + "\f");
}

TEST_F(LabelPage, LabelHeightDecidesTheLinesOfEachRow) {
    // Records have two fields, so the third line of each label is empty. A height of 3 drops the
    // fourth and fifth text lines, and two rows a page put four records on two pages, each with
    // its own top line end.
    open_data(records(4));
    layout("noacross", "1");
    layout("noupdown", "2");
    layout("paglen", "0");
    layout("hbl", "3"); // three lines a label, nothing between the rows
    run_all();
    std::string three = line(3, {"Name 1"}) + line(3, {"Street 1"}) + line(3, {""});
    std::string next = line(3, {"Name 2"}) + line(3, {"Street 2"}) + line(3, {""});
    std::string page2 = line(3, {"Name 3"}) + line(3, {"Street 3"}) + line(3, {""}) +
                        line(3, {"Name 4"}) + line(3, {"Street 4"}) + line(3, {""});
    EXPECT_EQ(printed(), crlf() + three + next + "\f" + crlf() + page2 + "\f");

    // The layout set above stays in force for the second run; just the height and the data change.
    // Height 8 is five text lines and 3 line ends.
    label::reset_merge_file();
    open_data(records(2));
    layout("hbl", "8"); // three line ends after each label but the page's last row
    run_all();
    std::string five1 =
        line(3, {"Name 1"}) + line(3, {"Street 1"}) + line(3, {""}) + line(3, {""}) + line(3, {""});
    std::string five2 =
        line(3, {"Name 2"}) + line(3, {"Street 2"}) + line(3, {""}) + line(3, {""}) + line(3, {""});
    EXPECT_EQ(printed(), crlf() + five1 + crlf(3) + five2 + "\f");
}

TEST_F(LabelPage, CopiesOfARecordCarryOverAPageEnd) {
    // Three copies of two records make six labels on pages of two: r1 r1, r1 r2, r2 r2. The count
    // of copies still owed must survive the page end, or r1 would start again or lose its third
    // copy.
    open_data("r1\nr2\n");
    layout("copies", "3");
    layout("noacross", "2");
    layout("noupdown", "1");
    layout("hbl", "1");
    layout("paglen", "0");
    layout("topmar", "0");
    layout("leftmar", "0");
    run_all();
    EXPECT_EQ(printed(), line(0, {"r1", "r1"}) + "\f" + line(0, {"r1", "r2"}) + "\f" +
                             line(0, {"r2", "r2"}) + "\f");
}

TEST_F(LabelPage, SendsTheExpandedSetUpPrefixAndResetStrings) {
    // Field 2 is the plain text "ESC", so the set-up string shows a merged field next to real
    // escape characters, which are written both as ^[ and as \x1b.
    open_data("Ann,ESC\n");
    label::set_text(settings().label_preprt, "^[E\\x1b(10U<2>");
    // The number after a lone backslash is decimal: \10 is a line feed.
    label::set_text(settings().label_postprt, "\\10^[@");
    // The prefix goes out ahead of the left margin, not between the margin and the text.
    label::set_text(settings().label_block[0].prefix, "\\x0f");
    one_label_a_page();
    // In the expected text the literal is split after \x1b, since C++ would take the E that
    // follows as one more hex digit. The set-up string comes before the first top margin and the
    // reset string after the last form feed.
    run_all();
    // The line feed made by an escape goes out as CR LF like every other.
    EXPECT_EQ(printed(), "\x1b"
                         "E\x1b(10UESC" +
                             crlf() + "\x0f   Ann" + crlf() + "\f" + crlf() + "\x1b@");
}

TEST_F(LabelPage, ManualEntryPrintsTheTypedAddressOnEveryLabel) {
    label::set_text(settings().label_block[0].data, "Occupant");
    label::set_text(settings().label_block[1].data, "<1>"); // no data file: printed as typed
    // The remaining lines must be emptied, for without a data file their field marks would be
    // printed as typed too.
    for (int i = 2; i < 5; ++i)
        label::set_text(settings().label_block[i].data, "");
    layout("noupdown", "2");
    layout("paglen", "0");
    // No keys are queued, as the sample page asks for no range.
    label::print_sample_page();
    std::string row = line(3, {"Occupant", "Occupant"}) + line(3, {"<1>", "<1>"});
    for (int i = 0; i < 3; ++i)
        row += line(3, {"", ""});
    EXPECT_EQ(printed(), crlf() + row + crlf() + row + "\f");
}

TEST_F(LabelPage, TheSamplePageStartsAtTheCurrentRecord) {
    open_data(records(30));
    // Moves to record 2, so the page of two labels holds records 2 and 3.
    label::handle_record_key(screen::key::pgdn);
    layout("noacross", "1");
    layout("noupdown", "2");
    layout("hbl", "2");
    layout("paglen", "0");
    label::print_sample_page();
    EXPECT_EQ(printed(), crlf() + line(3, {"Name 2"}) + line(3, {"Street 2"}) +
                             line(3, {"Name 3"}) + line(3, {"Street 3"}) + "\f");
    // The run reads one record ahead of the last label it prints, hence 4 and not 3.
    EXPECT_EQ(label::merge_file().current, 4);
}

TEST_F(LabelPage, EscapeStopsAfterTheLineBeingPrinted) {
    open_data(records(50));
    label::set_text(settings().label_postprt, "RESET");
    // One waiting key is looked at after each printed line: 'x' after the first is passed over,
    // Esc after the second stops the run. The rest of the label and the page end are left out, but
    // the reset string is still sent.
    host::headless_push({keys::Enter, keys::Enter, keys::ch('x'), keys::Esc});
    label::print_label_run();
    EXPECT_EQ(printed(),
              crlf() + line(3, {"Name 1", "Name 2"}) + line(3, {"Street 1", "Street 2"}) + "RESET");
}

TEST_F(LabelPage, IllegalCopiesPrintOnlyTheFramingStrings) {
    // With copies at 0 not even a top margin or form feed goes out, yet the set-up and reset
    // strings still frame the empty run.
    open_data(records(3));
    layout("copies", "0");
    label::set_text(settings().label_preprt, "SET");
    label::set_text(settings().label_postprt, "RESET");
    run_all();
    EXPECT_EQ(printed(), "SETRESET");
    EXPECT_EQ(row(12, 10, 37), "Illegal Number Of Copies Set");
}

TEST_F(LabelPage, AnEmptyLayoutEndsTheRunInsteadOfPrintingForever) {
    // With no labels across, no record is ever used up, so reaching the end of the range cannot be
    // what ends this run.
    open_data(records(3));
    layout("noacross", "0");
    layout("paglen", "0");
    run_all();
    // One empty page (margins only), and the run stops there.
    std::string expected = crlf();
    // Ten rows of five margin-only lines, with a line end between rows but none after the tenth: 1
    // + 50 + 9 = 60 line ends, the full default page.
    for (int r = 0; r < 10; ++r)
        expected += line(3, {}) + line(3, {}) + line(3, {}) + line(3, {}) + line(3, {}) +
                    (r < 9 ? crlf() : "");
    EXPECT_EQ(printed(), expected + "\f");
}

TEST_F(LabelPage, PausesBeforeEachPageAndEscapeAtThePromptEndsTheRun) {
    open_data(records(3));
    layout("pause", "YES");
    one_label_a_page();
    host::headless_type("\r1\r"); // records 1 to 1
    // F1 shows the help topic and returns to the prompt; it does not count as the key that starts
    // the page. The blank does.
    host::headless_push({keys::F1, keys::ch(' ')});
    label::print_label_run();
    EXPECT_EQ(printed(), crlf() + line(3, {"Name 1"}) + "\f");
    EXPECT_EQ(label_test::help_topics(), std::vector<std::string>{"killprt"});
    EXPECT_EQ(row(12, 10, 59), "Press Any Key When Page Is Ready (Escape To Quit) ");

    // Esc at the first page's prompt leaves before the top margin is sent, so the output is empty.
    host::headless_push({keys::Enter, keys::Enter, keys::Esc});
    label::print_label_run();
    EXPECT_EQ(printed(), "");
}

TEST_F(LabelPage, TheRangePromptAcceptsOnlyRecordsOfTheFile) {
    open_data(records(5));
    one_label_a_page();
    // 9 and 0 lie outside 1 to 5 and are refused, each time with a new prompt; 4 is taken as the
    // start.
    host::headless_type("9\r0\r4\r");
    host::headless_push(keys::Enter); // the end stays at 5
    label::print_label_run();
    EXPECT_EQ(printed(), crlf() + line(3, {"Name 4"}) + "\f" + crlf() + line(3, {"Name 5"}) + "\f");
    EXPECT_EQ(row(12, 10, 14), "4 - 5");

    label::reset_merge_file();
    open_data("");
    // An empty file has no valid number, so both Enters are refused and Esc is needed to leave the
    // prompt. The reset string goes out all the same.
    host::headless_push({keys::Enter, keys::Enter, keys::Esc}); // nothing to accept
    label::set_text(settings().label_postprt, "R");
    label::print_label_run();
    EXPECT_EQ(printed(), "R");
}

TEST_F(LabelPage, ALastLineWithoutALineEndIsARecordLikeAnyOther) {
    one_label_a_page();
    auto page = [](const char* name) { return crlf() + line(3, {name}) + "\f"; };
    // The start typed is the record count, 3 and then 1, so both files print just their last line,
    // once with other lines before it and once as the whole file.
    for (const char* data : {"Name 1\r\nName 2\r\nName 3", "Name 3"}) {
        SCOPED_TRACE(data);
        open_data(data);
        const long last = label::data_record_count();
        host::headless_type(std::to_string(last) + "\r");
        host::headless_push(keys::Enter); // the end offered is the last line
        label::print_label_run();
        EXPECT_EQ(printed(), page("Name 3"));
    }
    run_all(); // and a whole run ends after it
    EXPECT_EQ(printed(), page("Name 3"));
    open_data("Name 1\nName 2");
    run_all();
    EXPECT_EQ(printed(), page("Name 1") + page("Name 2"));
    // The run above ended on the last line, which is still the record in hand.
    label::print_sample_page(); // the sample page from the last line prints it once
    EXPECT_EQ(printed(), page("Name 2"));
}

TEST_F(LabelPage, F1AtTheRangePromptsShowsTheirTopicsAndEscClosesTheDestination) {
    open_data(records(3));
    label::set_text(settings().label_preprt, "SET");
    label::set_text(settings().label_postprt, "RESET");
    // F1 and Enter answer the first prompt, F1 and Esc the second. Leaving at the second still
    // sends both framing strings and blanks the message row.
    host::headless_push({keys::F1, keys::Enter, keys::F1, keys::Esc});
    label::print_label_run();
    EXPECT_EQ(label_test::help_topics(), (std::vector<std::string>{"begnum", "endnum"}));
    EXPECT_EQ(printed(), "SETRESET");
    EXPECT_EQ(row(12, 1, 78), std::string(78, ' '));
    EXPECT_EQ(label::merge_file().current, 1); // nothing was read
}

TEST_F(LabelPage, ADestinationThatCannotBeOpenedIsReported) {
    open_data(records(2));
    label::set_text(settings().printer_destination, "NO\\SUCH\\DIR.PRN");
    // This key answers the error report; the check that no keys are pending shows that it was
    // consumed.
    host::headless_push(keys::ch('k'));
    label::print_sample_page();
    EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer");
    EXPECT_EQ(host::headless_attr(12, 2), static_cast<unsigned>(screen::reverse_attr()));
    EXPECT_EQ(host::headless_pending(), 0);
}

TEST_F(LabelPage, NeverPrintsOverTheDataFileOrTheOptionsFile) {
    open_data(records(2), "CUST.TXT");
    write_file("PELTAR.$Y$", "LPT1\r\n");
    for (const char* destination : {"cust.txt", ".\\CUST.TXT", "peltar.$y$"}) {
        label::set_text(settings().printer_destination, destination);
        host::headless_push(keys::ch('k'));
        label::print_sample_page();
        EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer") << destination;
    }
    EXPECT_EQ(read_file("CUST.TXT"), records(2));
    EXPECT_EQ(read_file("PELTAR.$Y$"), "LPT1\r\n");
}

TEST_F(LabelPage, AFullDiskStopsTheRunAndIsReported) {
    open_data(records(3000));
    // On Linux /dev/full opens normally and fails each write for lack of space, so the error comes
    // during the run, not at the start. 3000 records give enough output for a write to happen well
    // before the end.
    label::set_text(settings().printer_destination, "\\dev\\full");
    host::headless_push({keys::Enter, keys::Enter});
    // The report waits for a key: the script ends there.
    EXPECT_THROW(label::print_label_run(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer");
    EXPECT_LT(label::merge_file().current, 3000); // stopped when the writes failed
}

TEST_F(LabelPage, WithoutAPrintSpoolerThePrinterCannotBeAccessed) {
    // An empty directory as the program path means that no spooler program can be found.
    std::string empty = testing::TempDir() + "peltar-no-lp";
    std::filesystem::create_directories(empty);
    testing_support::change_dos_settings([&](dos::DosSettings& s) { s.program_path = empty; });
    label::set_text(settings().printer_destination, "LPT1");
    host::headless_push(keys::ch('k'));
    label::print_sample_page();
    dos::dos_settings_reset();
    EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer");
    // LPT1 must not be taken for a file name and created on disk when the spooler is missing.
    EXPECT_FALSE(std::filesystem::exists("LPT1"));
}

TEST_F(LabelPage, PrintsThroughARealSpoolerAndReportsAStoppedQueue) {
    std::string why;
    auto cups = test_cups::PrivateCups::start(&why);
    if (!cups)
        GTEST_SKIP() << "no private CUPS server: " << why;
    // The queue sends its jobs to this catcher's port, so the bytes are checked after passing
    // through the spooler and not in a file.
    test_cups::PrintCatcher catcher;
    ASSERT_TRUE(cups->add_raw_queue("LABELS", catcher.port(), true));
    open_data("Ann\nBob\n");
    label::set_text(settings().printer_destination, "lpt1");
    label::set_text(settings().label_preprt, "^[@");
    layout("paglen", "0");
    layout("noupdown", "1");
    run_all();
    std::string expected = "\x1b@" + crlf() + line(3, {"Ann", "Bob"});
    for (int i = 0; i < 4; ++i)
        expected += line(3, {"", ""});
    EXPECT_EQ(catcher.wait_for_job(20000), expected + "\f");

    // The same queue, now disabled, must bring up the error report rather than let the page wait
    // unnoticed.
    ASSERT_TRUE(cups->tool("cupsdisable", {"LABELS"}));
    host::headless_push(keys::ch('k'));
    label::print_sample_page();
    EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer");
}

} // namespace
