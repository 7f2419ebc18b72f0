// Esc in a run to a print queue or into a PDF file asks whether the pages
// made so far are given up: yes leaves no job and no new PDF, no prints them
// as far as they got. A plain file keeps what was written, without a word.
#include "label_fixture.hpp"

#include "label/printing.hpp"
#include "support/cups_server.hpp"
#include "support/pdf_tools.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using label::settings;
using label_test::LabelTest;
namespace keys = host::keys;

constexpr const char* question = "Discard The Pages Made So Far (Y/N)? ";

class PrintCancel : public LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        std::string records;
        for (int i = 1; i <= 1000; ++i)
            records += "Customer " + std::to_string(i) + ",Main St\n";
        open_data(records);
    }
    // The whole file's run, stopped by Esc as soon as it starts printing,
    // then the answer (none: no question is expected).
    static void run_stopped(const std::vector<host::Key>& answer) {
        host::headless_push({keys::Enter, keys::Enter, keys::Esc});
        for (host::Key key : answer)
            host::headless_push(key);
        label::print_label_run();
    }
    // A private CUPS server with a raw default queue, printed on through
    // LPT1; false with why_not set when there is none.
    bool print_on_a_queue() {
        cups = test_cups::PrivateCups::start(&why_not);
        if (!cups || !cups->add_raw_queue("LABELS", catcher.port(), true))
            return false;
        label::set_text(settings().printer_destination, "LPT1");
        return true;
    }
    std::string why_not;
    std::unique_ptr<test_cups::PrivateCups> cups;
    test_cups::PrintCatcher catcher;
};

const std::vector<host::Key> yes = {keys::ch('y'), keys::Enter};
const std::vector<host::Key> no = {keys::Enter}; // the answer holds N
const std::vector<host::Key> esc = {keys::Esc};

TEST_F(PrintCancel, YesLeavesNoJobInTheQueueAndNoKeepsThePages) {
    if (!print_on_a_queue())
        GTEST_SKIP() << "no private CUPS server: " << why_not;

    run_stopped(yes);
    EXPECT_EQ(cups->all_jobs(), "") << "nothing was ever handed to the spooler";
    EXPECT_FALSE(label::print_state().destination.is_open());
    EXPECT_EQ(label::print_state().sent.pages, 0);

    for (const auto& keep : {no, esc}) {
        run_stopped(keep);
        std::string job = catcher.wait_for_job(20000);
        EXPECT_NE(job.find("Customer 1 "), std::string::npos) << "the page as far as it got";
        EXPECT_EQ(job.find("Customer 3 "), std::string::npos);
        EXPECT_EQ(label::print_state().sent.pages, 1);
    }
}

TEST_F(PrintCancel, YesLeavesThePdfOfAnEarlierRunAndNoPutsThePagesInItsPlace) {
    std::string why = pdf_tools::missing();
    if (!why.empty())
        GTEST_SKIP() << why;
    label::set_text(settings().printer_destination, "LABELS.PDF");
    write_file("LABELS.PDF", "%PDF-earlier-run\n");
    run_stopped(yes);
    EXPECT_EQ(read_file("LABELS.PDF"), "%PDF-earlier-run\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
        << "the data file and the PDF: nothing half made beside it";

    run_stopped(no);
    pdf_tools::Layout pdf = pdf_tools::layout("LABELS.PDF");
    EXPECT_EQ(pdf.pages.size(), 1u);
    EXPECT_NE(pdf.find("Customer"), nullptr);
}

// With the pause on, each page goes as its own job before the prompt: Esc
// at the next prompt has nothing left to give up, and asks nothing.
TEST_F(PrintCancel, NothingIsAskedWhenNothingCanBeTakenBack) {
    label::set_text(settings().printer_destination, "OUT.PRN");
    run_stopped({}); // a question would wait for keys there are none of
    EXPECT_NE(printed().find("Customer 1 "), std::string::npos) << "as written, as before";
    EXPECT_NE(label::print_state().sent.pages, 0);

    if (!print_on_a_queue())
        GTEST_SKIP() << "no private CUPS server: " << why_not;
    one_label_a_page();
    label::set_text(settings().labels.pause, label::number_capacity + 1, "YES");
    // The range; the first sheet; two keys the looks for Esc after its line
    // and at its end drop; Esc at the prompt for the second.
    host::headless_push(
        {keys::Enter, keys::Enter, keys::ch(' '), keys::ch('x'), keys::ch('x'), keys::Esc});
    label::print_label_run();
    std::string job = catcher.wait_for_job(20000);
    EXPECT_NE(job.find("Customer 1\r\n"), std::string::npos);
    EXPECT_EQ(job.find("Customer 2"), std::string::npos);
    EXPECT_EQ(label::print_state().sent.pages, 1);
    EXPECT_EQ(row(12).find(question), std::string::npos);
}

TEST_F(PrintCancel, TheQuestionStandsOnTheMessageRow) {
    label::set_text(settings().printer_destination, "LABELS.PDF");
    host::headless_push({keys::Enter, keys::Enter, keys::Esc});
    EXPECT_THROW(label::print_label_run(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(12, 10, 9 + static_cast<int>(std::strlen(question))), question);
    EXPECT_EQ(row(12, 47, 47), "N");
}

} // namespace
