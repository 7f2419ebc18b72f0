// peltar with a client list as a spreadsheet saves it (UTF-8 with a
// byte-order mark, header row, quoted commas, doubled quotes, line breaks
// inside quoted cells, CR LF and no last line end): names in any language
// show and print whole and aligned, the header names the fields, records
// are counted as records, and the last row is printed.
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
    ASSERT_TRUE(e2e::start_label_run(t, "9999", "", "10001")) << t.screen();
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

TEST(PeltarUtf8E2E, TakesTheFieldsByTheHeaderAndPrintsEveryLetterOfEachRecord) {
    TempDir dir;
    const std::filesystem::path examples = std::filesystem::path(OFFICE_SOURCE_DIR) / "examples";
    // Three across at a pitch of 28 by the names of the fields, into LABELS.PRN.
    std::filesystem::copy_file(examples / "CLIENTS.$Y$", dir.path / "CLIENTS.$Y$");
    // As Python's csv module writes it, behind a byte-order mark: a cell of
    // two lines, a record of over 5,000 characters (its notes), Polish,
    // Czech, Turkish and Greek names.
    const std::string notes(5000, 'x');
    std::ofstream(dir.path / "clients.csv", std::ios::binary)
        << reinterpret_cast<const char*>(
               u8"\uFEFFName,Company,Street,Suite,City,State,ZIP,Notes\r\n"
               u8"Łukasz Żółć,\"Zakłady Łódzkie\nDział Zakupów\",Piotrkowska 12,,Łódź,PL,90-001\r\n"
               u8"Jiří Dvořák,Pivovar U Fleků,Na Příkopě 3,,Praha,CZ,11000,")
        << notes
        << reinterpret_cast<const char*>(
               u8"\r\n"
               u8"Çağlar Işık,\"Acme, Inc.\r\nWest Division\",Atatürk Cd. 5,,İzmir,TR,35210\r\n"
               u8"Αλέξανδρος Παπαδόπουλος,,Ερμού 10,,Αθήνα,GR,10563\r\n");
    TmuxSession t({e2e::peltar(), "L", "CLIENTS", "clients.csv"}, dir.str());
    ASSERT_TRUE(t.wait_for(reinterpret_cast<const char*>(u8"Record: 1  <1:Łukasz Żółć>"), 20000))
        << t.screen();
    EXPECT_NE(t.line(7).find(reinterpret_cast<const char*>(u8"Zakłady Łódzkie Dział Zakupów")),
              std::string::npos)
        << t.screen();

    // Four records, however many lines they take: End shows the empty one
    // after the last line end, PgUp the last.
    t.type("V");
    ASSERT_TRUE(t.wait_for("Viewing Records"));
    t.keys({"End"});
    ASSERT_TRUE(t.wait_for("Record: 5  ")) << t.screen();
    t.keys({"PPage"});
    ASSERT_TRUE(t.wait_for(reinterpret_cast<const char*>(u8"Record: 4  <1:Αλέξανδρος Παπαδόπουλος>")))
        << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Viewing Records"));

    // The record after the long one is a record of its own, and the address
    // window shows it as soon as it is moved to.
    t.type("S");
    ASSERT_TRUE(t.wait_for("Setup Menu"));
    t.type("M");
    ASSERT_TRUE(t.wait_for("Enter Record (Line) Number In File:"));
    t.type("3");
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for(reinterpret_cast<const char*>(u8"Record: 3  <1:Çağlar Işık>")));
    EXPECT_TRUE(e2e::eventually([&] {
        return t.line(6).find(reinterpret_cast<const char*>(u8"Çağlar Işık")) != std::string::npos;
    })) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_until_gone("Exit To Main Menu"));

    ASSERT_TRUE(e2e::start_label_run(t, "1", "", "4")) << t.screen();
    // The company name loses its end to the label's pitch, and the totals
    // say so.
    ASSERT_TRUE(t.wait_for("4 Labels On 1 Page Printed, 1 Line Cut To Fit - Press Any Key"))
        << t.screen();
    t.type(" ");
    ASSERT_TRUE(t.wait_for("Main Menu"));
    ASSERT_EQ(e2e::quit_peltar(t), 0);

    // Three lines of top margin, then the names of a row at their pitch,
    // each letter as written; the header row is no label.
    std::vector<std::u32string> lines = printed_lines(slurp(dir.path / "LABELS.PRN"));
    ASSERT_GT(lines.size(), 16u);
    EXPECT_EQ(lines[3], U"  Łukasz Żółć                 Jiří Dvořák                 Çağlar Işık");
    EXPECT_EQ(lines[4], U"  Zakłady Łódzkie Dział Zakup Pivovar U Fleků             Acme, Inc. West Division");
    EXPECT_EQ(lines[6], U"  Łódź, PL  90-001            Praha, CZ  11000            İzmir, TR  35210");
    EXPECT_EQ(lines[9].substr(0, lines[9].find_last_not_of(U' ') + 1), U"  Αλέξανδρος Παπαδόπουλος");
    EXPECT_EQ(lines.size(), 67u); // one 66-line page
}

TEST(PeltarUtf8E2E, ReadsAWindows1252FileAndTheSetTheUserNames) {
    TempDir dir;
    std::ofstream(dir.path / "EXCEL.CSV", std::ios::binary)
        << "Jos\xE9 M\xFCller,Stra\xDF" "e 5,Z\xFCrich\r\n";
    std::ofstream(dir.path / "LATIN2.TXT", std::ios::binary)
        << "\xA3ukasz \xAF\xF3\xB3\xE6,Piotrkowska 12,\xA3\xF3" "d\xBC\r\n";
    {
        TmuxSession t({e2e::peltar(), "L", "PELTAR", "excel.csv"}, dir.str());
        EXPECT_TRUE(t.wait_for(reinterpret_cast<const char*>(u8"<1:José Müller> <2:Straße 5>")))
            << t.screen();
        EXPECT_EQ(e2e::quit_peltar(t), 0);
    }
    {
        TmuxSession t({e2e::peltar(), "L", "PELTAR", "latin2.txt"}, dir.str(),
                      {"PELTAR_DATA_CHARSET=ISO-8859-2"});
        EXPECT_TRUE(t.wait_for(reinterpret_cast<const char*>(u8"<1:Łukasz Żółć>"))) << t.screen();
        EXPECT_NE(t.line(8).find(reinterpret_cast<const char*>(u8"Łódź")), std::string::npos)
            << t.screen();
        EXPECT_EQ(e2e::quit_peltar(t), 0);
    }
    // A set whose bytes are not ASCII's is refused before the screen is
    // taken, on the error output.
    int status = -1;
    std::string said = e2e::run_program(
        {"env", "PELTAR_DATA_CHARSET=UTF-16", "sh", "-c", "exec \"$0\" L 2>&1", e2e::peltar()},
        &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said.rfind("peltar: PELTAR_DATA_CHARSET=UTF-16: ", 0), 0u) << said;
}

} // namespace
