// The printed page as a user sets it: the page form of the setup menu, its
// help, a value it refuses, the page saved in the options file, read back at
// the next start and used for the PDF.
#include "peltar_session.hpp"
#include "support/pdf_tools.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using e2e::enter_value;
using e2e::peltar;
using e2e::quit_peltar;
using e2e::save_options_as;
using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

// From the main menu into the page form.
bool open_page_form(const TmuxSession& t) {
    t.type("S");
    if (!t.wait_for("Output Page: Pitch And Paper"))
        return false;
    t.type("O");
    return t.wait_for("Page Of Labels: Pitch And Paper");
}

TEST(PeltarPageE2E, ThePageIsSetInItsFormSavedReadBackAndPrinted) {
    TempDir dir;
    std::filesystem::copy_file(std::filesystem::path(OFFICE_SOURCE_DIR) / "examples/CUSTOMER.TXT",
                               dir.path / "CUSTOMER.TXT");
    {
        // The system's paper (libpaper's PAPERSIZE) is where labels start.
        TmuxSession t({peltar(), "L", "NEW", "customer.txt"}, dir.str(), {"PAPERSIZE=a4"});
        ASSERT_TRUE(t.wait_for("Main Menu"));
        ASSERT_TRUE(open_page_form(t));
        ASSERT_TRUE(t.wait_for(" Paper Size               A4  "));
        t.keys({"F1"});
        ASSERT_TRUE(t.wait_for("The page the labels (or, in envelope mode, the envelopes) are"));
        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_for(" Characters Per Inch      10  "));

        ASSERT_TRUE(enter_value(t, "C", "12", " Characters Per Inch      12  "));
        ASSERT_TRUE(enter_value(t, "L", "8", " Lines Per Inch           8  "));
        t.type("O");
        ASSERT_TRUE(t.wait_for(" Orientation              Landscape  "));
        // A pitch no page has is said, and the old one kept.
        ASSERT_TRUE(enter_value(t, "C", "1000",
                                "Characters Per Inch Must Be From 1 To 100  - Press Any Key"));
        t.type(" ");
        ASSERT_TRUE(t.wait_until_gone("Must Be From 1 To 100"));
        ASSERT_TRUE(t.wait_for(" Characters Per Inch      12  "));

        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_until_gone("Page Of Labels: Pitch And Paper"));
        ASSERT_TRUE(enter_value(t, "W", "labels.pdf", "Printer Destination: LABELS.PDF"));
        ASSERT_TRUE(save_options_as(t, "page"));
        t.keys({"Escape"});
        ASSERT_EQ(quit_peltar(t), 0);
    }
    std::vector<std::string> saved = lines_of(slurp(dir.path / "PAGE.$Y$"));
    ASSERT_EQ(saved.size(), 74u);
    EXPECT_EQ(std::vector<std::string>(saved.begin() + 60, saved.begin() + 64),
              (std::vector<std::string>{"12", "8", "A4", "LANDSCAPE"}));

    // At the next start the file's page holds, whatever the system's paper.
    TmuxSession again({peltar(), "L", "page", "customer.txt"}, dir.str(), {"PAPERSIZE=letter"});
    ASSERT_TRUE(again.wait_for("Printer Destination: LABELS.PDF"));
    ASSERT_TRUE(open_page_form(again));
    ASSERT_TRUE(again.wait_for(" Paper Size               A4  "));
    ASSERT_TRUE(again.wait_for(" Characters Per Inch      12  "));
    again.keys({"Escape"});
    ASSERT_TRUE(again.wait_until_gone("Page Of Labels: Pitch And Paper"));
    again.keys({"Escape"});
    ASSERT_TRUE(again.wait_until_gone("Save Current Options In A File"));
    again.type("O"); // one page of labels
    ASSERT_TRUE(again.wait_for("Labels On 1 Page Printed - Press Any Key", 20000));
    std::string why = pdf_tools::missing();
    if (!why.empty())
        GTEST_SKIP() << why;
    pdf_tools::Layout pdf = pdf_tools::layout((dir.path / "LABELS.PDF").string());
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NEAR(pdf.pages[0].width, 841.89, 0.01) << "A4 lying down";
    EXPECT_NEAR(pdf.pages[0].height, 595.28, 0.01);
    ASSERT_NE(pdf.find("Samuel"), nullptr);
    // The default layout's first label: 3 blanks in, on line 1 (of 8 to the
    // inch), at 12 characters to the inch.
    EXPECT_NEAR(pdf.find("Samuel")->left, 3 * 72 / 12.0, 0.3);
    EXPECT_NEAR(pdf.find("Samuel")->top, 1 * 72 / 8.0, 1.5);
}

} // namespace
