// peltar at work as a user meets it: a data file from the command line,
// labels printed to a file and to a real (private) CUPS queue, options
// saved and found again at the next start.
#include "peltar_session.hpp"
#include "support/cups_server.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;
using test_cups::PrintCatcher;
using test_cups::PrivateCups;

std::string peltar() {
    return e2e::program_path("peltar");
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// A scratch folder holding the example data file.
struct ExampleFolder : TempDir {
    ExampleFolder() {
        std::filesystem::copy_file(std::filesystem::path(OFFICE_SOURCE_DIR) /
                                       "examples/CUSTOMER.TXT",
                                   path / "CUSTOMER.TXT");
    }
};

// From the main menu into the setup menu, the output sent to a file there;
// the setup menu stays open.
bool send_output_to_labels_out(const TmuxSession& t) {
    t.type("S");
    if (!t.wait_for("Where To Send Printed Output"))
        return false;
    t.type("W");
    t.type("labels.out");
    t.keys({"Enter"});
    return t.wait_for("Printer Destination: LABELS.OUT");
}

TEST(PeltarPrintingE2E, PrintsARangeOfLabelsToAFileWithTheDefaultLayout) {
    ExampleFolder dir;
    TmuxSession t({peltar(), "L", "NOSUCH", "customer.txt"}, dir.str());
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    EXPECT_NE(t.line(4).find("CUSTOMER.TXT"), std::string::npos);
    // Setup menu, where to send the output: a file.
    ASSERT_TRUE(send_output_to_labels_out(t));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Where To Send Printed Output"));
    // Records 1 to 3, two across (the defaults).
    ASSERT_TRUE(e2e::start_label_run(t, "", "3"));
    // What went out, until a key.
    ASSERT_TRUE(t.wait_for("3 Labels On 1 Page Printed - Press Any Key"));
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));
    ASSERT_EQ(quit_peltar(t), 0);

    std::string out = slurp(dir.path / "LABELS.OUT");
    // One page of 60 lines: a blank top line, then the rows of labels, in
    // CR LF lines; three blanks (half the left margin of 5, rounded up)
    // before the first label and the second label at column 43.
    EXPECT_EQ(count(out, "\r\n"), 60);
    EXPECT_EQ(count(out, "\n"), 60);
    EXPECT_EQ(out.substr(0, 2), "\r\n");
    EXPECT_EQ(out.find("\r\n   Samuel Rodriguez"), 0u);
    std::string::size_type row = out.find("Samuel Rodriguez");
    std::string::size_type line_start = out.rfind('\n', row) + 1;
    EXPECT_EQ(out.find("Elena Davis", line_start) - line_start, 43u);
    EXPECT_NE(out.find("Jack Thomas"), std::string::npos);
    EXPECT_EQ(out.find("Maria"), std::string::npos) << "record 4 is outside the range";
}

// A company name longer than a label's 37 characters: its window marks it,
// it prints cut, and the totals say so.
TEST(PeltarPrintingE2E, ALineCutToFitIsMarkedAndCounted) {
    TempDir dir;
    const std::string company = "Consolidated Widget Manufacturing Company"; // 41
    std::ofstream(dir.path / "LONG.CSV") << "Ann Lee," << company << ",1 Elm St\r\n"
                                         << "Bob Ray,Acme,2 Oak St\r\n";
    TmuxSession t({peltar(), "L", "NOSUCH", "long.csv"}, dir.str());
    ASSERT_TRUE(t.wait_for("Ann Lee"));
    // Row 7 holds the company's line: ► on the frame beside it, none beside
    // the name's.
    EXPECT_NE(t.line(7).find(company.substr(0, 37) + "\u25BA"), std::string::npos) << t.screen();
    EXPECT_NE(t.line(6).find("Ann Lee" + std::string(30, ' ') + "\u2502"), std::string::npos)
        << t.screen();
    ASSERT_TRUE(send_output_to_labels_out(t));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Where To Send Printed Output"));
    ASSERT_TRUE(e2e::start_label_run(t, "", ""));
    ASSERT_TRUE(t.wait_for("2 Labels On 1 Page Printed, 1 Line Cut To Fit - Press Any Key"))
        << t.screen();
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));
    ASSERT_EQ(quit_peltar(t), 0);
    std::string out = slurp(dir.path / "LABELS.OUT");
    EXPECT_NE(out.find(company.substr(0, 37) + "   Acme\r\n"), std::string::npos);
}

TEST(PeltarPrintingE2E, PrintsASamplePageThroughTheSystemPrintSpooler) {
    std::string why;
    auto cups = PrivateCups::start(&why);
    if (!cups)
        GTEST_SKIP() << why;
    PrintCatcher catcher;
    ASSERT_TRUE(cups->add_raw_queue("LABELS", catcher.port(), true));
    ExampleFolder dir;
    TmuxSession t({peltar(), "L", "X", "CUSTOMER.TXT"}, dir.str(),
                  {std::string("CUPS_SERVER=") + std::getenv("CUPS_SERVER")});
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    EXPECT_NE(t.line(3).find("Printer Destination: LPT1"), std::string::npos);
    t.type("O");
    bool arrived = false;
    std::string job = catcher.wait_for_job(20000, &arrived);
    ASSERT_TRUE(arrived) << t.screen();
    // A whole page of 20 labels from record 1 on, two across, ten down.
    EXPECT_EQ(count(job, "\r\n"), 60);
    EXPECT_EQ(job.find("\r\n   Samuel Rodriguez"), 0u);
    EXPECT_NE(job.find("Elena Davis"), std::string::npos);
    ASSERT_TRUE(t.wait_for("20 Labels On 1 Page Printed"));
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));
    EXPECT_EQ(quit_peltar(t), 0);
}

TEST(PeltarPrintingE2E, AStoppedQueueCannotBeAccessed) {
    std::string why;
    auto cups = PrivateCups::start(&why);
    if (!cups)
        GTEST_SKIP() << why;
    PrintCatcher catcher;
    ASSERT_TRUE(cups->add_raw_queue("LABELS", catcher.port(), true));
    ASSERT_TRUE(cups->tool("cupsdisable", {"LABELS"}));
    ExampleFolder dir;
    TmuxSession t({peltar(), "L", "X", "CUSTOMER.TXT"}, dir.str(),
                  {std::string("CUPS_SERVER=") + std::getenv("CUPS_SERVER")});
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    t.type("O");
    ASSERT_TRUE(t.wait_for("Cannot Access The Printer"));
    t.keys({"Enter"});
    EXPECT_EQ(quit_peltar(t), 0);
}

// A help library in the current folder whose one topic, the pause prompt's,
// is squeezed with a tree of 513 nodes.
void write_damaged_help_library(const std::filesystem::path& dir) {
    std::string member("\x1A\x04KILLPRT", 9);
    member += std::string(6, '\0');             // the rest of the 13-byte name
    member += std::string("\x02\0\0\0", 4);     // stored size
    member += std::string(6, '\0');             // date, time, CRC
    member += std::string("\x64\0\0\0", 4);     // original size
    member += std::string("\x01\x02\x1A\0", 4); // the node count, then the end
    std::ofstream(dir / "NORVENLB.HLP", std::ios::binary) << member;
}

TEST(PeltarPrintingE2E, ADamagedHelpLibraryMidRunLeavesPeltarRunningWithItsSettings) {
    ExampleFolder dir;
    write_damaged_help_library(dir.path);
    TmuxSession t({peltar(), "L", "NOSUCH", "customer.txt"}, dir.str());
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    // Unsaved settings: the output to a file and a pause before each page.
    ASSERT_TRUE(send_output_to_labels_out(t));
    t.type("L");
    ASSERT_TRUE(t.wait_for("Layout Of Labels Page Menu"));
    t.type("S");
    ASSERT_TRUE(t.wait_for("Stop For Label Page Feed     YES"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Stop For Label Page Feed"));
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Where To Send Printed Output"));

    ASSERT_TRUE(e2e::start_label_run(t, "", "1"));
    ASSERT_TRUE(t.wait_for("Press Any Key When Page Is Ready"));
    // Help at the pause: the viewer stops at the damaged topic and says why
    // until a key, then the prompt is back and the run goes on.
    t.keys({"F1"});
    ASSERT_TRUE(t.wait_for("Error 47"));
    t.type(" ");
    ASSERT_TRUE(t.wait_until_gone("Error 47"));
    ASSERT_TRUE(t.wait_for("Press Any Key When Page Is Ready"));
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("1 Label On 1 Page Printed - Press Any Key"));
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));

    // The settings are all there still.
    t.type("S");
    ASSERT_TRUE(t.wait_for("Where To Send Printed Output"));
    EXPECT_NE(t.screen().find("Printer Destination: LABELS.OUT"), std::string::npos);
    t.type("L");
    ASSERT_TRUE(t.wait_for("Stop For Label Page Feed     YES"));
    t.keys({"Escape", "Escape"});
    ASSERT_TRUE(t.wait_until_gone("Where To Send Printed Output"));
    ASSERT_EQ(quit_peltar(t), 0);
    EXPECT_NE(slurp(dir.path / "LABELS.OUT").find("Samuel Rodriguez"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind("TMP", 0), 0u) << entry.path();
}

// The example options with the layout changed line by line (0 is line 1).
std::string example_options(const std::vector<std::pair<int, std::string>>& changes) {
    std::string text = slurp(std::filesystem::path(OFFICE_SOURCE_DIR) / "examples/PELTAR.$Y$");
    std::vector<std::string> lines;
    for (std::string::size_type at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
         at = end + 2)
        lines.push_back(text.substr(at, end - at));
    for (const auto& [index, value] : changes)
        lines[static_cast<std::size_t>(index)] = value;
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// Sheets fed by hand: with pause on, each page is a job of its own, framed
// by the set-up and reset strings, and it reaches the printer before the
// prompt for the next sheet.
TEST(PeltarPrintingE2E, WithPauseOnEachPageGoesOutBeforeTheNextPrompt) {
    std::string why;
    auto cups = PrivateCups::start(&why);
    if (!cups)
        GTEST_SKIP() << why;
    PrintCatcher catcher;
    ASSERT_TRUE(cups->add_raw_queue("SHEETS", catcher.port(), false));
    ExampleFolder dir;
    // LPT2, three labels a page ended by a form feed, pause on.
    std::ofstream(dir.path / "SHEETS.$Y$", std::ios::binary) << example_options(
        {{0, "LPT2"}, {9, "0"}, {15, "1"}, {17, "YES"}, {18, "SET"}, {19, "RESET"}});
    TmuxSession t({peltar(), "L", "SHEETS", "CUSTOMER.TXT"}, dir.str(),
                  {std::string("CUPS_SERVER=") + std::getenv("CUPS_SERVER"), "PELTAR_LPT2=SHEETS"});
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    ASSERT_TRUE(e2e::start_label_run(t, "", "6"));
    ASSERT_TRUE(t.wait_for("Press Any Key When Page Is Ready"));
    t.type(" ");
    // The first sheet's job arrives while the program waits for the second.
    bool arrived = false;
    std::string first = catcher.wait_for_job(20000, &arrived);
    ASSERT_TRUE(arrived) << t.screen();
    EXPECT_EQ(first.substr(0, 3), "SET");
    EXPECT_EQ(first.substr(first.size() - 6), "\fRESET");
    EXPECT_NE(first.find("Samuel Rodriguez"), std::string::npos);
    EXPECT_EQ(first.find("Maria"), std::string::npos) << "record 4 is on the second sheet";
    ASSERT_TRUE(t.wait_for("Press Any Key When Page Is Ready"));
    t.type(" ");
    std::string second = catcher.wait_for_job(20000, &arrived);
    ASSERT_TRUE(arrived) << t.screen();
    EXPECT_EQ(second.substr(0, 3), "SET");
    EXPECT_EQ(second.find("Samuel Rodriguez"), std::string::npos);
    ASSERT_TRUE(t.wait_for("6 Labels On 2 Pages Printed - Press Any Key"));
    t.type(" ");
    EXPECT_EQ(quit_peltar(t), 0);
}

// A spooler that takes the connection and never answers: a notice while
// waiting, then the printer cannot be had, and why.
TEST(PeltarPrintingE2E, ASpoolerThatNeverAnswersIsGivenUpAndSaidSo) {
    PrintCatcher silent; // takes connections, says nothing
    ExampleFolder dir;
    TmuxSession t({peltar(), "L", "X", "CUSTOMER.TXT"}, dir.str(),
                  {"CUPS_SERVER=127.0.0.1:" + std::to_string(silent.port())});
    ASSERT_TRUE(t.wait_for("Samuel Rodriguez"));
    t.type("O");
    ASSERT_TRUE(t.wait_for("Waiting For The Print Spooler..."));
    ASSERT_TRUE(t.wait_for("Cannot Access The Printer", 20000));
    EXPECT_NE(t.line(13).find("The Print Spooler Does Not Answer"), std::string::npos)
        << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Main Menu"));
    EXPECT_EQ(quit_peltar(t), 0);
}

TEST(PeltarPrintingE2E, SavedOptionsAreThereAtTheNextStart) {
    ExampleFolder dir;
    {
        TmuxSession t({peltar(), "E"}, dir.str());
        ASSERT_TRUE(t.wait_for("Main Menu"));
        t.type("S");
        ASSERT_TRUE(t.wait_for("Layout Of Envelope Menu"));
        t.type("L");
        ASSERT_TRUE(t.wait_for("Height Of Envelope"));
        ASSERT_TRUE(e2e::enter_value(t, "H", "33", " Height Of Envelope (0=FF)      33"));
        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_until_gone("Height Of Envelope"));
        ASSERT_TRUE(t.wait_for("Save Current Options To A File"));
        ASSERT_TRUE(e2e::enter_value(t, "P", "envl.prn", "Printer Destination: ENVL.PRN"));
        ASSERT_TRUE(e2e::save_options_as(t, "mine"));
        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_until_gone("Save Current Options To A File"));
        ASSERT_EQ(quit_peltar(t), 0);
    }
    std::string saved = slurp(dir.path / "MINE.$Y$");
    EXPECT_EQ(saved.substr(0, 10), "ENVL.PRN\r\n");
    EXPECT_EQ(count(saved, "\r\n"), 74);

    TmuxSession again({peltar(), "E", "mine"}, dir.str());
    ASSERT_TRUE(again.wait_for("Printer Destination: ENVL.PRN"));
    again.type("S");
    again.type("L");
    ASSERT_TRUE(again.wait_for(" Height Of Envelope (0=FF)      33"));
}

} // namespace
