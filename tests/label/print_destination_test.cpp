// Where printing goes and what the user hears about it: the reason a printer
// cannot be had, a refused job offered again, and Esc between envelopes.
// (PDF output is in pdf_output_test.cpp.)
#include "label_fixture.hpp"

#include "label/options_file.hpp"
#include "label/printing.hpp"
#include "support/dos_settings.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using label::settings;
using label_test::crlf;
using label_test::LabelTest;
namespace keys = host::keys;

// Helper programs found in one folder for one test.
struct PathFor {
    explicit PathFor(const std::string& path) {
        testing_support::change_dos_settings([&](dos::DosSettings& s) { s.program_path = path; });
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

} // namespace
