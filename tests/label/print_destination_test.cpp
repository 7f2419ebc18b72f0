// Where printing goes and what the user hears about it: the reason a printer
// cannot be had, a refused job offered again, PDF files and text mode set by
// CUPS's text filter where each character lands where a line printer would
// put it, and Esc between envelopes.
#include "label_fixture.hpp"

#include "dos/spawn_command.hpp"
#include "label/options_file.hpp"
#include "label/print_charset.hpp"
#include "label/printing.hpp"
#include "support/cups_server.hpp"
#include "support/dos_settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using label::settings;
using label_test::crlf;
using label_test::LabelTest;
namespace keys = host::keys;

// Helper programs found in one folder for one test, with the other DOS
// settings the test makes.
struct PathFor {
    explicit PathFor(const std::string& path, double cpi = 10, double lpi = 6) {
        testing_support::change_dos_settings([&](dos::DosSettings& s) {
            s.program_path = path;
            s.cpi = cpi;
            s.lpi = lpi;
        });
    }
    ~PathFor() { dos::dos_settings_reset(); }
};

std::string padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

void write_script(const fs::path& path, const std::string& body) {
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
}

// A stand-in lp, alone on PATH (no lpstat, so no queue is asked about),
// that refuses the first offer of each job and keeps the next one as
// printed-<pid>.
PathFor lp_refusing_each_first_offer() {
    fs::create_directory("bin");
    write_script("bin/lp", "if [ ! -e offered ]; then : > offered; exit 1; fi\n"
                           "/bin/rm offered; /bin/cat > printed-$$; exit 0\n");
    return PathFor((fs::current_path() / "bin").string());
}

class PrintDestination : public LabelTest {
  protected:
    // Runs the label run over the whole file; the report at its end waits
    // for a key the script does not have, leaving it on the screen.
    static void run_to_report() {
        host::headless_push({keys::Enter, keys::Enter});
        EXPECT_THROW(label::print_label_run(), host::HeadlessKeysExhausted);
    }
};

TEST_F(PrintDestination, APrinterThatCannotBeHadSaysWhyOnTheRowBelow) {
    open_data("Ann\nBob\n", "CUST.TXT");
    write_file("PELTAR.$Y$", "LPT1\r\n");
    fs::create_directory("empty");
    const struct {
        const char* destination;
        const char* path; // nullptr: as it is
        const char* reason;
    } cases[] = {
        {"cust.txt", nullptr, "The Destination Is The Open Data File"},
        {"peltar.$y$", nullptr, "The Destination Is The Options File"},
        {"NO\\SUCH\\DIR.PRN", nullptr, "No Such Folder"},
        {"\\dev\\full", nullptr, "The Disk Is Full"},
        {"LPT1", "empty", "No Print Spooler Is Installed (CUPS)"},
        {"NO\\SUCH\\LABELS.PDF", nullptr, "No Such Folder"},
    };
    for (const auto& c : cases) {
        label::reset_print_state();
        label::set_text(settings().printer_destination, c.destination);
        // What the pause prompt left on the row is cleared first.
        screen::put_text(12, 10, screen::reverse_attr(),
                         "Press Any Key When Page Is Ready (Escape To Quit) ");
        {
            std::unique_ptr<PathFor> path;
            if (c.path)
                path = std::make_unique<PathFor>((fs::current_path() / c.path).string());
            if (std::string(c.destination) == "\\dev\\full") {
                host::headless_push({keys::Enter, keys::Enter});
                EXPECT_THROW(label::print_label_run(), host::HeadlessKeysExhausted);
            } else {
                EXPECT_THROW(label::print_sample_page(), host::HeadlessKeysExhausted);
            }
        }
        EXPECT_EQ(row(12), padded("  Cannot Access The Printer")) << c.destination;
        EXPECT_EQ(row(13), padded(std::string("  ") + c.reason)) << c.destination;
    }
    EXPECT_EQ(read_file("CUST.TXT"), "Ann\nBob\n");
    EXPECT_EQ(read_file("PELTAR.$Y$"), "LPT1\r\n");
}

// A job the spooler does not take is offered again on a key until it goes,
// or given up with Esc; it is never dropped without a word. A stand-in lp
// refuses the first offer of each job.
TEST_F(PrintDestination, ARefusedJobIsOfferedAgainUntilItGoesOrIsGivenUp) {
    PathFor path = lp_refusing_each_first_offer();
    open_data("Ann\n");
    one_label_a_page();
    label::set_text(settings().printer_destination, "LPT1");
    // (Keys waiting while a page prints are dropped: the answer comes after.)
    ASSERT_EQ(label::open_label_printer(), 0);
    label::print_label_page(1);
    host::headless_push(keys::ch(' '));
    label::close_printer(label::Mode::label);
    int printed = 0;
    for (auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("printed-", 0) == 0) {
            ++printed;
            EXPECT_EQ(read_file(e.path().string()), crlf() + "   Ann" + crlf() + "\f");
        }
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(row(12), padded("")) << "the job went: no word of a printer that cannot be had";

    label::reset_merge_file();
    open_data("Bob\n");
    ASSERT_EQ(label::open_label_printer(), 0);
    label::print_label_page(1);
    host::headless_push(keys::Esc);
    label::close_printer(label::Mode::label);
    EXPECT_FALSE(label::print_state().destination.is_open()) << "given up";
    EXPECT_EQ(label::print_state().sent.pieces, 0);
}

// With pause on, a page's job is handed over before the next prompt; when it
// goes at its second offer, the prompt stands alone on its row.
TEST_F(PrintDestination, APromptAfterAJobOfferedAgainStandsAlone) {
    PathFor path = lp_refusing_each_first_offer();
    start(label::Mode::envelope);
    open_data("Ann\nBob\n");
    label::set_text(settings().printer_destination, "LPT1");
    // The range; Ann's sheet; a key the look for Esc after Ann's envelope
    // drops; Ann's job offered again.
    host::headless_push({keys::Enter, keys::Enter, keys::ch(' '), keys::ch(' '), keys::ch(' ')});
    EXPECT_THROW(label::print_envelope_run(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(12), padded("          Press Any Key When Envelope Is Ready (Escape To Quit) "));
    EXPECT_EQ(label::print_state().sent.pieces, 1);
}

TEST_F(PrintDestination, EscStopsAnEnvelopeRunBetweenEnvelopes) {
    start(label::Mode::envelope);
    open_data("Ann\nBob\nCarla\n");
    label::set_text(settings().envelopes.pause, label::number_capacity + 1, "NO");
    host::headless_push({keys::Enter, keys::Enter, keys::Esc});
    label::print_envelope_run();
    std::string out = printed();
    EXPECT_NE(out.find("Ann"), std::string::npos);
    EXPECT_EQ(out.find("Bob"), std::string::npos);
    EXPECT_EQ(label::print_state().sent.pieces, 1);
}

// A stand-in for cupsfilter shows what the text filter is given.
TEST_F(PrintDestination, TheTextFilterGetsUtf8TextWithoutPrinterCodes) {
    fs::create_directory("bin");
    write_script("bin/cupsfilter",
                 "if [ \"$1\" = --list-filters ]; then echo texttopdf; exit 0; fi\n"
                 "printf '%s\\n' \"$@\" > filter-args\n"
                 "/bin/cat > filter-input\necho %PDF-stand-in\n");
    PathFor path((fs::current_path() / "bin").string(), 12, 8);
    label::choose_print_charset("CP437");     // the text filter takes UTF-8 all the same
    open_data("Ren\x82 Caf\x82s,\xC4\xC4\n"); // code page 437: é and box lines
    one_label_a_page();
    label::set_text(settings().label_block[1].data, "<2>");
    label::set_text(settings().label_preprt, "^[E");
    label::set_text(settings().label_postprt, "RESET");
    label::set_text(settings().printer_destination, "labels.pdf");
    host::headless_push({keys::Enter, keys::Enter});
    label::print_label_run();
    label::choose_print_charset(nullptr);
    EXPECT_EQ(read_file("filter-input"), crlf() + "   Ren\xC3\xA9 Caf\xC3\xA9s" + crlf() + "\f");
    std::string args = read_file("filter-args");
    for (const char* option : {"cpi=12\n", "lpi=8\n", "page-left=0\n", "page-right=0\n",
                               "page-top=0\n", "page-bottom=0\n", "application/pdf\n"})
        EXPECT_NE(args.find(option), std::string::npos) << option << " in " << args;
    EXPECT_EQ(read_file("labels.pdf"), "%PDF-stand-in\n");
}

// The text filter makes an empty file of empty text, which is no PDF: a run
// that printed nothing leaves the PDF of an earlier run as it was.
TEST_F(PrintDestination, ARunThatPrintsNothingLeavesThePdfAsItWas) {
    fs::create_directory("bin");
    write_script("bin/cupsfilter",
                 "if [ \"$1\" = --list-filters ]; then echo texttopdf; exit 0; fi\n"
                 "/bin/cat\n");
    PathFor path((fs::current_path() / "bin").string());
    open_data("Ann\nBob\n");
    label::set_text(settings().printer_destination, "labels.pdf");
    auto earlier_run = [] {
        std::ofstream("labels.pdf", std::ios::binary) << "%PDF-earlier-run\n";
    };
    struct Stop {
        const char* what;
        std::vector<host::Key> keys;
    };
    for (const Stop& stop : {Stop{"Esc at the first record", {keys::Esc}},
                             Stop{"Esc at the last record", {keys::Enter, keys::Esc}}}) {
        earlier_run();
        for (host::Key key : stop.keys)
            host::headless_push(key);
        label::print_label_run();
        EXPECT_EQ(read_file("labels.pdf"), "%PDF-earlier-run\n") << stop.what;
    }
    label::set_text(settings().labels.pause, label::number_capacity + 1, "YES");
    earlier_run();
    host::headless_push({keys::Enter, keys::Enter, keys::Esc});
    label::print_label_run();
    EXPECT_EQ(read_file("labels.pdf"), "%PDF-earlier-run\n") << "Esc at the first page";
}

// What a tool prints about a PDF.
std::string tool_output(const char* tool, std::vector<std::string> argv) {
    return dos::run_command(dos::find_program(tool), argv, -1, 60000).output;
}

// Boxes on the pages of a PDF, in points from the top left corner.
struct Box {
    int page;
    double left, top, bottom;
    bool blank;
};

// Each line's text as one box (pdftotext): its font box from top to bottom.
std::vector<Box> line_boxes(const std::string& pdf) {
    std::vector<Box> boxes;
    int page = -1;
    std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)")re");
    std::istringstream lines(tool_output("pdftotext", {"pdftotext", "-bbox", pdf, "-"}));
    for (std::string line; std::getline(lines, line);) {
        page += line.find("<page ") != std::string::npos;
        std::smatch m;
        if (std::regex_search(line, m, word))
            boxes.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), false});
    }
    return boxes;
}

// Each character's cell (Ghostscript's text writer): its left edge and its
// baseline; the text filter's blanks are glyph 3.
std::vector<Box> character_cells(const std::string& pdf) {
    std::vector<Box> cells;
    int page = -1;
    std::regex cell(R"re(<char bbox="([0-9.]+) ([0-9.]+) [0-9.]+ [0-9.]+" c="([^"]*)")re");
    std::istringstream lines(
        tool_output("gs", {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
                           "-dTextFormat=0", "-sOutputFile=-", pdf}));
    for (std::string line; std::getline(lines, line);) {
        page += line.find("<page") != std::string::npos;
        std::smatch m;
        if (std::regex_search(line, m, cell))
            cells.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[2]),
                             m[3] == "&#x3;" || m[3] == " "});
    }
    return cells;
}

// The sheet of 30 labels of the examples, typeset at 12 characters an inch:
// the first character of each label lands c/12 inch from the left edge and
// on line l (1/6 inch each) from the top, within 0.02 inch, inside its label.
TEST_F(PrintDestination, TheThreeAcrossSheetLinesUpInItsPdf) {
    if (test_cups::cups_tool("cupsfilter").empty() || dos::find_program("pdftotext").empty() ||
        dos::find_program("gs").empty())
        GTEST_SKIP() << "needs cupsfilter (cups), texttopdf (cups-filters), pdftotext "
                        "(poppler-utils) and gs (ghostscript)";
    const std::string examples = std::string(OFFICE_SOURCE_DIR) + "/examples/";
    fs::copy_file(examples + "LASER30.$Y$", "LASER30.$Y$");
    fs::copy_file(examples + "CUSTOMER.TXT", "CUSTOMER.TXT");
    label::set_text(settings().options_file, "LASER30.$Y$");
    label::load_options();
    ASSERT_STREQ(settings().printer_destination, "LABELS.PDF");
    label::open_merge_file("CUSTOMER.TXT");
    testing_support::change_dos_settings([](dos::DosSettings& s) { s.cpi = 12; });
    host::headless_type("1\r33\r"); // a sheet and the first row of the next
    label::print_label_run();
    dos::dos_settings_reset();
    ASSERT_EQ(label::print_state().sent.pages, 2) << row(12) << "\n" << row(13);

    std::vector<Box> lines = line_boxes("LABELS.PDF");
    std::vector<Box> cells = character_cells("LABELS.PDF");
    constexpr double point = 72, tolerance = 0.02 * point;
    for (int page = 0; page < 2; ++page) {
        for (int r = 0; r < (page == 0 ? 10 : 1); ++r) {
            int line = 4 + 6 * r; // the label's first line
            double top = line / 6.0 * point, bottom = (line + 1) / 6.0 * point;
            bool line_found = false;
            for (const Box& b : lines)
                line_found = line_found ||
                             (b.page == page && std::fabs(b.left - 24) <= tolerance &&
                              std::fabs((b.top + b.bottom) / 2 - (top + bottom) / 2) <= tolerance);
            EXPECT_TRUE(line_found) << "page " << page << " line " << line;
            for (int k = 0; k < 3; ++k) {
                double left = (4 + 33 * k) / 12.0 * point;
                bool found = false;
                for (const Box& c : cells)
                    found = found ||
                            (c.page == page && !c.blank && std::fabs(c.left - left) <= tolerance &&
                             c.top > top && c.top < bottom);
                EXPECT_TRUE(found) << "page " << page << " row " << r << " label " << k;
                // On the label: 2.625 x 1 inch at a pitch of 2.75 inch, the
                // first 0.1875 inch from the left and 0.5 inch from the top.
                double label_left = (0.1875 + 2.75 * k) * point;
                double label_top = (0.5 + r) * point;
                EXPECT_GT(left, label_left);
                EXPECT_LT(left, label_left + 2.625 * point);
                EXPECT_GT(top, label_top);
                EXPECT_LT(bottom, label_top + point);
            }
        }
    }
}

} // namespace
