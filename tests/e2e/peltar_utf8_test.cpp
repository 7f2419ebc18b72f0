// peltar with a client list as a spreadsheet saves it (UTF-8 with a
// byte-order mark, header row, quoted commas, doubled quotes, CR LF and no
// last line end): the accented names show and print whole and aligned, and
// the last row is printed.
#include "peltar_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using e2e::slurp;
using e2e::TempDir;
using e2e::TmuxSession;

// The lines of a printout, each as its characters (UTF-8 decoded), so that
// columns can be counted as a printer counts them.
std::vector<std::u32string> printed_lines(const std::string& bytes) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < bytes.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += static_cast<std::size_t>(n);
        if (c == U'\n')
            lines.emplace_back();
        else if (c != U'\r')
            lines.back() += c;
    }
    return lines;
}

TEST(PeltarUtf8E2E, ShowsAndPrintsASpreadsheetExportDownToItsLastRow) {
    TempDir dir;
    const std::filesystem::path examples = std::filesystem::path(OFFICE_SOURCE_DIR) / "examples";
    for (const char* name : {"CLIENTS.CSV", "PELTAR.$Y$"})
        std::filesystem::copy_file(examples / name, dir.path / name);
    // Three across at a pitch of 28, the destination LABELS.PRN.
    TmuxSession t({e2e::peltar(), "L", "PELTAR", "clients.csv"}, dir.str());
    ASSERT_TRUE(t.wait_for("Record: 1  <1:Name> <2:Company>", 20000)) << t.screen();

    t.type("V");
    ASSERT_TRUE(t.wait_for("Viewing Records"));
    t.keys({"End"});
    ASSERT_TRUE(t.wait_for("Record: 10001")) << t.screen();
    EXPECT_TRUE(t.wait_for("<1:Zoë Ibáñez-Müller> <2:Widgets \"R\" Us>")) << t.screen();
    // The address window shows the name whole, its line cut at 37 characters.
    EXPECT_NE(t.line(6).find("Zoë Ibáñez-Müller"), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Viewing Records"));

    // The last three rows, the last of them without a line end.
    t.type("P");
    ASSERT_TRUE(t.wait_for("Beginning Record Number:"));
    t.type("9999");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Ending Record Number:"));
    EXPECT_TRUE(t.wait_for("Ending Record Number: 10001")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("3 Labels On 1 Page Printed - Press Any Key"));
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));
    ASSERT_EQ(e2e::quit_peltar(t), 0);

    std::vector<std::u32string> lines = printed_lines(slurp(dir.path / "LABELS.PRN"));
    // Three lines of top margin, then the first row of labels: each label
    // starts at its pitch (2 blanks of margin, then 28 columns a label).
    ASSERT_GT(lines.size(), 7u);
    const std::u32string& names = lines[3];
    EXPECT_EQ(names.find(U"Zoë Ibáñez-Müller"), 58u);
    EXPECT_EQ(names.find_first_not_of(U' '), 2u);
    EXPECT_EQ(names.find_first_not_of(U' ', names.find(U"  ", 2)), 30u);
    EXPECT_EQ(lines[4].rfind(U"Widgets \"R\" Us"), 58u);
    EXPECT_EQ(lines.size(), 67u); // one 66-line page and nothing after it
}

} // namespace
