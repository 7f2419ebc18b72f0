// Print runs typeset as PDF, read back with poppler's tools: the examples'
// sheet of 30 labels with each label's text inside its label, an envelope on
// its own page with the addresses where its margins say, the text as text,
// and every failure said with the older PDF left as it was.
#include "label_fixture.hpp"

#include "label/options_file.hpp"
#include "label/printing.hpp"
#include "support/cups_server.hpp"
#include "support/dos_settings.hpp"
#include "support/pdf_tools.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using label::settings;
using label_test::LabelTest;
namespace keys = host::keys;

constexpr double inch = 72;

class PdfOutput : public LabelTest {
  protected:
    void SetUp() override {
        std::string why = pdf_tools::missing();
        if (!why.empty())
            GTEST_SKIP() << why;
        LabelTest::SetUp();
        label::configure_page_environment({});
    }
    void TearDown() override {
        label::configure_page_environment({});
        LabelTest::TearDown();
    }

    // An example options file and the customer list, as a user copies them.
    static void use_example(const char* options) {
        const std::string examples = std::string(OFFICE_SOURCE_DIR) + "/examples/";
        fs::copy_file(examples + options, options);
        fs::copy_file(examples + "CUSTOMER.TXT", "CUSTOMER.TXT");
        label::set_text(settings().options_file, options);
        label::load_options();
        label::open_merge_file("CUSTOMER.TXT");
    }
    // The label run over records first to last.
    static void print_labels(int first, int last) {
        host::headless_type(std::to_string(first) + "\r" + std::to_string(last) + "\r");
        label::print_label_run();
    }
    static std::string screen_rows() { return row(12) + "\n" + row(13); }
};

// The sheet of 30 of the examples with nothing set in the environment: each
// label 2.625 x 1 inch, three across at a pitch of 2.75 inch, the first 0.5
// inch from the top and 0.1875 inch from the left. Every word of the sheet
// lies inside one label, every label has its record, and each starts where
// the layout puts it: 4 columns at 12 cpi and 5 lines at 8 lpi from the
// corner, then 33 columns and 8 lines on.
TEST_F(PdfOutput, TheSheetOfThirtyKeepsEachLabelsTextInsideItsLabel) {
    use_example("LASER30.$Y$");
    ASSERT_STREQ(settings().printer_destination, "LABELS.PDF");
    print_labels(1, 33); // a sheet and the first row of the next
    ASSERT_EQ(label::print_state().sent.pages, 2) << screen_rows();

    pdf_tools::Layout pdf = pdf_tools::layout("LABELS.PDF");
    ASSERT_EQ(pdf.pages.size(), 2u);
    for (const pdf_tools::Page& p : pdf.pages) {
        EXPECT_NEAR(p.width, 8.5 * inch, 0.01);
        EXPECT_NEAR(p.height, 11 * inch, 0.01);
    }
    struct Label {
        int words = 0;
        double left = 1e9, top = 1e9;
    };
    Label labels[2][10][3];
    for (const pdf_tools::Word& w : pdf.words) {
        int k = static_cast<int>((w.left / inch - 0.1875) / 2.75);
        int r = static_cast<int>(w.top / inch - 0.5);
        ASSERT_TRUE(k >= 0 && k < 3 && r >= 0 && r < 10) << w.text;
        double label_left = (0.1875 + 2.75 * k) * inch, label_top = (0.5 + r) * inch;
        EXPECT_GE(w.left, label_left) << w.text;
        EXPECT_LE(w.right, label_left + 2.625 * inch) << w.text << " runs off its label";
        EXPECT_GE(w.top, label_top) << w.text;
        EXPECT_LE(w.bottom, label_top + inch) << w.text << " runs off its label";
        Label& l = labels[w.page][r][k];
        ++l.words;
        l.left = std::min(l.left, w.left);
        l.top = std::min(l.top, w.top);
    }
    for (int page = 0; page < 2; ++page)
        for (int r = 0; r < 10; ++r)
            for (int k = 0; k < 3; ++k) {
                const Label& l = labels[page][r][k];
                bool printed = page == 0 || r == 0;
                EXPECT_EQ(l.words > 0, printed)
                    << "sheet " << page << " row " << r << " label " << k;
                if (!printed)
                    continue;
                EXPECT_NEAR(l.left, (4 + 33 * k) / 12.0 * inch, 0.3);
                double line_top = (5 + 8 * r) / 8.0 * inch;
                EXPECT_NEAR(l.top, line_top, 0.15 * inch / 8) << "row " << r;
            }
    EXPECT_NE(pdf.find("Samuel"), nullptr) << "the first record";
}

// A #10 envelope lying down, 684 x 297 points: the return address and the
// recipient's each at its own margins (the business envelope of the
// examples: 'From' at line 2, column 3; 'To' at line 12, column 45), at 10
// characters and 6 lines per inch. The printer codes of its set-up string
// are not typeset.
TEST_F(PdfOutput, AnEnvelopeLiesOnItsPageWithTheAddressesWhereTheMarginsSay) {
    start(label::Mode::envelope);
    use_example("BUSENV.$Y$");
    label::set_text(settings().printer_destination, "ENVELOPE.PDF");
    label::set_text(settings().envelopes.pause, label::number_capacity + 1, "NO");
    host::headless_type("1\r2\r");
    label::print_envelope_run();
    ASSERT_EQ(label::print_state().sent.pieces, 2) << screen_rows();

    pdf_tools::Layout pdf = pdf_tools::layout("ENVELOPE.PDF");
    ASSERT_EQ(pdf.pages.size(), 2u);
    EXPECT_NEAR(pdf.pages[0].width, 684, 0.01);
    EXPECT_NEAR(pdf.pages[0].height, 297, 0.01);
    const struct {
        const char* word;
        int column, line, page;
    } placed[] = {{"Northwind", 3, 2, 0},   {"Port", 3, 4, 0},      {"Samuel", 45, 12, 0},
                  {"Portland,", 45, 15, 0}, {"Northwind", 3, 2, 1}, {"Elena", 45, 12, 1}};
    for (auto p : placed) {
        const pdf_tools::Word* found = nullptr;
        for (const pdf_tools::Word& w : pdf.words)
            if (w.text == p.word && w.page == p.page && std::fabs(w.left - p.column * 7.2) < 0.3)
                found = &w;
        ASSERT_NE(found, nullptr) << p.word << " on envelope " << p.page;
        EXPECT_NEAR((found->top + found->bottom) / 2, (p.line + 0.5) * 12, 2) << p.word;
    }
    std::string text = pdf_tools::text("ENVELOPE.PDF");
    EXPECT_EQ(text.find("&l81A"), std::string::npos) << "printer codes are not typeset";
}

// The page, pitch and font of the options file, and a pitch given for the
// run, which overrides the file's.
TEST_F(PdfOutput, ThePageAndThePitchAreTheModesSettings) {
    const struct {
        label::Paper paper;
        label::Orientation orientation;
        double run_cpi; // 0: none given
        double width, height;
        double cpi; // the grid the run is typeset on
    } cases[] = {
        {label::Paper::a4, label::Orientation::landscape, 0, 841.89, 595.28, 12},
        {label::Paper::custom, label::Orientation::portrait, 0, 4 * inch, 6 * inch, 12},
        {label::Paper::letter, label::Orientation::portrait, 15, 612, 792, 15},
    };
    open_data("Ann Smith\n");
    one_label_a_page();
    label::set_text(settings().printer_destination, "ONE.PDF");
    for (const auto& c : cases) {
        label::configure_page_environment({label::Paper::letter, c.run_cpi, 0});
        label::PageSettings& page = settings().label_page;
        page.paper = c.paper;
        page.orientation = c.orientation;
        page.custom_width = 4;
        page.custom_height = 6;
        page.cpi = 12;
        label::rewind_merge_file();
        label::read_record();
        label::print_sample_page();
        pdf_tools::Layout pdf = pdf_tools::layout("ONE.PDF");
        ASSERT_EQ(pdf.pages.size(), 1u) << screen_rows();
        EXPECT_NEAR(pdf.pages[0].width, c.width, 0.01);
        EXPECT_NEAR(pdf.pages[0].height, c.height, 0.01);
        ASSERT_NE(pdf.find("Smith"), nullptr);
        // "   Ann Smith": Smith 7 columns in.
        EXPECT_NEAR(pdf.find("Smith")->left, 7 * inch / c.cpi, 0.3);
    }
}

// Code page 437 text reaches the PDF as the letters it stands for; the
// set-up and reset strings, printer codes, do not.
TEST_F(PdfOutput, TheTextIsTheLettersPrintedWithoutPrinterCodes) {
    open_data("Ren\x82 M\x81ller,Caf\x82 \xC4\xC4\n");
    one_label_a_page();
    label::set_text(settings().label_block[0].data, "<1> <2>");
    label::set_text(settings().label_preprt, "SETUP");
    label::set_text(settings().label_postprt, "RESET");
    label::set_text(settings().printer_destination, "labels.pdf");
    print_labels(1, 1);
    std::string text = pdf_tools::text("labels.pdf");
    for (const char* word : {"René Müller Café ──"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    for (const char* code : {"SETUP", "RESET"})
        EXPECT_EQ(text.find(code), std::string::npos) << code;
}

// Every letter of the records reaches the PDF, whatever the data file's
// character set: Polish, Czech, Turkish and Greek names from UTF-8, and
// names from a Windows-1252 file.
TEST_F(PdfOutput, EveryLetterOfTheRecordsIsOnThePage) {
    const std::string names[] = {
        label_test::bytes(u8"Łukasz Żółć"),
        label_test::bytes(u8"Jiří Dvořák Šťastný"),
        label_test::bytes(u8"Çağlar Işık İzmir"),
        label_test::bytes(u8"Αλέξανδρος Παπαδόπουλος"),
    };
    std::string data;
    for (const std::string& name : names)
        data += name + "\r\n";
    one_label_a_page();
    label::set_text(settings().printer_destination, "names.pdf");
    open_data(data);
    print_labels(1, 4);
    std::string text = pdf_tools::text("names.pdf");
    for (const std::string& name : names)
        EXPECT_NE(text.find(name), std::string::npos) << name << " in " << text;

    open_data("Jos\xE9 M\xFCller,Stra\xDF" "e 5\r\n");
    label::set_text(settings().label_block[0].data, "<1>, <2>");
    print_labels(1, 1);
    text = pdf_tools::text("names.pdf");
    EXPECT_NE(text.find(label_test::bytes(u8"José Müller, Straße 5")), std::string::npos) << text;
}

// A run that made no page makes no PDF: the file of an earlier run stays.
TEST_F(PdfOutput, ARunThatPrintsNothingLeavesThePdfAsItWas) {
    open_data("Ann\nBob\n");
    label::set_text(settings().printer_destination, "labels.pdf");
    auto earlier_run = [] { write_file("labels.pdf", "%PDF-earlier-run\n"); };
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
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
        << "nothing left beside it";
}

// A font that cannot serve, and a disk that fills up under the PDF: the
// reason on the row below "Cannot Access The Printer", and the PDF of an
// earlier run as it was, with nothing left beside it.
TEST_F(PdfOutput, AFontThatCannotServeOrAFullDiskSaysWhyAndKeepsTheOlderPdf) {
    const struct {
        const char* font;
        rlim_t file_size_limit; // 0: none
        const char* reason;
    } cases[] = {
        {"Nowhere Sans Mono", 0, "There Is No Font Named Nowhere Sans Mono"},
        {"DejaVu Sans", 0, "The Font DejaVu Sans Has No Fixed-Pitch Face"},
        {"DejaVu Sans Mono", 4000, "The File Would Be Too Large"},
    };
    std::string many;
    for (int i = 1; i <= 20; ++i) // a page of the default layout
        many += "Customer " + std::to_string(i) + ",Acme\n";
    open_data(many);
    label::set_text(settings().printer_destination, "LABELS.PDF");
    for (const auto& c : cases) {
        write_file("LABELS.PDF", "%PDF-earlier-run\n");
        label::set_text(settings().label_page.font, c.font);
        struct rlimit old_limit;
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.file_size_limit) {
            struct rlimit small = old_limit;
            small.rlim_cur = c.file_size_limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        label::rewind_merge_file();
        label::read_record();
        EXPECT_THROW(label::print_sample_page(), host::HeadlessKeysExhausted) << c.font;
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer") << c.font;
        EXPECT_EQ(host::headless_text(13, 2, 1 + static_cast<int>(std::strlen(c.reason))),
                  c.reason);
        EXPECT_EQ(read_file("LABELS.PDF"), "%PDF-earlier-run\n") << c.reason;
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
            << c.reason << ": nothing left beside it";
        label::reset_print_state();
    }
}

// The printer devices in text mode send PDF; a queue that takes none says
// so, and the job is offered again or given up with Esc.
TEST_F(PdfOutput, AQueueThatTakesNoPdfIsSaidAndTheJobKept) {
    std::string why;
    auto cups = test_cups::PrivateCups::start(&why);
    if (!cups)
        GTEST_SKIP() << "no private CUPS server: " << why;
    test_cups::PrintCatcher catcher;
    ASSERT_TRUE(cups->add_queue_without_pdf("TEXTONLY", catcher.port()));
    testing_support::change_dos_settings([](dos::DosSettings& s) {
        s.lpt_pdf = true;
        s.lpt_queues[0] = "TEXTONLY";
    });
    open_data("Ann\n");
    one_label_a_page();
    label::set_text(settings().printer_destination, "LPT1");
    ASSERT_EQ(label::open_label_printer(), 0) << screen_rows();
    label::print_label_page(1);
    // (The report waits for a key the script does not have.)
    EXPECT_THROW(label::close_printer(label::Mode::label), host::HeadlessKeysExhausted);
    dos::dos_settings_reset();
    EXPECT_EQ(row(12, 2, 26), "Cannot Access The Printer");
    EXPECT_NE(row(12).find("Any Key Offers The Job Again, Esc Gives It Up"), std::string::npos);
    EXPECT_EQ(row(13, 2, 45), "The Printer Queue TEXTONLY Does Not Take PDF");
    EXPECT_TRUE(label::print_state().destination.is_open()) << "the job is kept";
    // Offered again, refused again, and given up.
    host::headless_push(keys::Esc);
    label::close_printer(label::Mode::label);
    EXPECT_FALSE(label::print_state().destination.is_open()) << "given up";
    EXPECT_EQ(label::print_state().sent.pieces, 0);
}

} // namespace
