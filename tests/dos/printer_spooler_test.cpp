// The printer devices through a real private CUPS server: jobs arrive byte
// for byte on the queue's socket, and a missing, stopped or refusing spooler
// makes the printer impossible to open or the job fail.
#include "dos/dos_file.hpp"
#include "support/cups_server.hpp"
#include "support/dos_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using dos::OpenMode;
using dos::Translation;

class PrinterSpooler : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        cups = test_cups::PrivateCups::start(&why);
        if (!cups)
            GTEST_SKIP() << "no private CUPS server: " << why;
        ASSERT_TRUE(cups->add_raw_queue("LABELS", catcher.port(), true));
    }
    void TearDown() override { dos::dos_settings_reset(); }

    // Prints through a device name and returns the close result.
    int print(const char* device, const std::string& bytes, Translation t = Translation::text) {
        dos::DosFile f = dos::dos_open(device, OpenMode::write, t);
        if (!f.is_open())
            return -2;
        f.write(bytes.data(), bytes.size());
        return f.close();
    }

    test_cups::PrintCatcher catcher;
    std::unique_ptr<test_cups::PrivateCups> cups;
};

TEST_F(PrinterSpooler, DeliversTheJobAsTextWithCrLfLineEnds) {
    ASSERT_EQ(print("LPT1", "Ann Smith\n12 Main St\n\f"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "Ann Smith\r\n12 Main St\r\n\f");
}

TEST_F(PrinterSpooler, PassesEveryByteOfARawJobUnchanged) {
    std::string bytes;
    for (int round = 0; round < 300; ++round) // larger than one write buffer
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    ASSERT_EQ(print("prn:", bytes, Translation::raw), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), bytes);
}

TEST_F(PrinterSpooler, EveryPrinterNameReachesTheQueueAndLpdestChoosesIt) {
    test_cups::PrintCatcher other;
    ASSERT_TRUE(cups->add_raw_queue("ENVELOPES", other.port(), false));
    testing_support::change_dos_settings(
        [](dos::DosSettings& s) { s.default_queue = "ENVELOPES"; });
    ASSERT_EQ(print("lpt2", "to the envelope queue\n"), 0);
    dos::dos_settings_reset();
    EXPECT_EQ(other.wait_for_job(20000), "to the envelope queue\r\n");
    ASSERT_EQ(print("LPT3:", "default queue\n"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "default queue\r\n");
}

dos::PrinterFailure failure_of(const char* device) {
    return dos::dos_open(device, OpenMode::write, Translation::text).problem().failure;
}

TEST_F(PrinterSpooler, AStoppedOrRefusingQueueCannotBeOpened) {
    ASSERT_TRUE(cups->tool("cupsdisable", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "held\n"), -2);
    EXPECT_EQ(failure_of("LPT1"), dos::PrinterFailure::queue_stopped);
    ASSERT_TRUE(cups->tool("cupsenable", {"LABELS"}));
    ASSERT_TRUE(cups->tool("cupsreject", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "refused\n"), -2);
    EXPECT_EQ(failure_of("LPT1"), dos::PrinterFailure::not_accepting);
    ASSERT_TRUE(cups->tool("cupsaccept", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "back\n"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "back\r\n");
}

TEST_F(PrinterSpooler, NoDefaultQueueCannotBeOpened) {
    ASSERT_TRUE(cups->tool("lpadmin", {"-x", "LABELS"}));
    EXPECT_EQ(print("LPT1", "nowhere\n"), -2);
    EXPECT_EQ(failure_of("LPT1"), dos::PrinterFailure::no_default_queue);
}

TEST_F(PrinterSpooler, EachPrinterDeviceNamesItsOwnQueue) {
    test_cups::PrintCatcher second, third;
    ASSERT_TRUE(cups->add_raw_queue("SECOND", second.port(), false));
    ASSERT_TRUE(cups->add_raw_queue("THIRD", third.port(), false));
    testing_support::change_dos_settings([](dos::DosSettings& s) {
        s.lpt_queues[1] = "SECOND";
        s.lpt_queues[2] = "THIRD";
    });
    ASSERT_EQ(print("LPT2", "two\n"), 0);
    ASSERT_EQ(print("LPT3", "three\n"), 0);
    ASSERT_EQ(print("PRN", "one\n"), 0); // PRN is LPT1: the default queue here
    EXPECT_EQ(second.wait_for_job(20000), "two\r\n");
    EXPECT_EQ(third.wait_for_job(20000), "three\r\n");
    EXPECT_EQ(catcher.wait_for_job(20000), "one\r\n");
    // Without its own queue a device takes the default one.
    testing_support::change_dos_settings([](dos::DosSettings& s) { s.default_queue = "SECOND"; });
    ASSERT_EQ(print("LPT3", "default\n"), 0);
    EXPECT_EQ(second.wait_for_job(20000), "default\r\n");
    dos::dos_settings_reset();
}

TEST_F(PrinterSpooler, AQueueNamedButMissingIsNoSuchQueue) {
    testing_support::change_dos_settings([](dos::DosSettings& s) { s.lpt_queues[1] = "NOSUCH"; });
    EXPECT_EQ(failure_of("LPT2"), dos::PrinterFailure::no_such_queue);
    // A name that another program could take for an option is never used.
    testing_support::change_dos_settings([](dos::DosSettings& s) { s.lpt_queues[1] = "-h"; });
    EXPECT_EQ(failure_of("LPT2"), dos::PrinterFailure::no_such_queue);
    dos::dos_settings_reset();
}

TEST_F(PrinterSpooler, AJobRefusedAtCloseIsAFailureAndStaysToBeOfferedAgainOrGivenUp) {
    dos::DosFile f = dos::dos_open("LPT1", OpenMode::write, Translation::text);
    ASSERT_TRUE(f.is_open());
    f.puts("second try\n");
    ASSERT_TRUE(cups->tool("cupsreject", {"LABELS"}));
    EXPECT_EQ(f.close(), -1);
    // Why, as the spooler tells it, not only that lp said no.
    EXPECT_EQ(f.problem().failure, dos::PrinterFailure::not_accepting);
    EXPECT_TRUE(f.is_open());
    ASSERT_TRUE(cups->tool("cupsaccept", {"LABELS"}));
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "second try\r\n");

    // Given up, or never closed (a fatal error, the way out of the
    // program): nothing is printed. The next job is the first to arrive.
    dos::DosFile given_up = dos::dos_open("LPT1", OpenMode::write, Translation::text);
    given_up.puts("given up\n");
    given_up.discard();
    {
        dos::DosFile dropped = dos::dos_open("LPT1", OpenMode::write, Translation::text);
        ASSERT_TRUE(dropped.is_open());
        dropped.puts("half a run\n");
    }
    ASSERT_EQ(print("LPT1", "only this\n"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "only this\r\n");
}

// In text mode the devices take PDF documents, byte for byte; a queue that
// takes no PDF says so when the job is handed over, and keeps the job.
TEST_F(PrinterSpooler, TextModeSendsPdfDocumentsToQueuesThatTakeThem) {
    test_cups::PrintCatcher text_only;
    ASSERT_TRUE(cups->add_queue_without_pdf("TEXTONLY", text_only.port()));
    testing_support::change_dos_settings([](dos::DosSettings& s) {
        s.lpt_pdf = true;
        s.lpt_queues[1] = "TEXTONLY";
    });
    dos::DosFile f = dos::dos_open("LPT1", OpenMode::write, Translation::text);
    dos::DosFile refusing = dos::dos_open("LPT2", OpenMode::write, Translation::text);
    dos::dos_settings_reset();
    ASSERT_TRUE(f.is_open()) << static_cast<int>(f.problem().failure);
    EXPECT_TRUE(f.wants_pdf());
    const std::string pdf = "%PDF-1.5\n\x01\xff line\n%%EOF\n";
    f.write(pdf.data(), pdf.size());
    ASSERT_EQ(f.close(), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), pdf) << "no CR LF, nothing changed";

    ASSERT_TRUE(refusing.is_open());
    refusing.write(pdf.data(), pdf.size());
    EXPECT_EQ(refusing.close(), -1);
    EXPECT_EQ(refusing.problem().failure, dos::PrinterFailure::no_pdf);
    EXPECT_EQ(refusing.problem().queue, "TEXTONLY");
    EXPECT_TRUE(refusing.is_open()) << "kept, to be offered again or given up";
    refusing.discard();
}

// A spooler that takes the connection and never answers is given up.
TEST(PrinterWithoutSpooler, ASpoolerThatNeverAnswersIsGivenUp) {
    test_cups::PrintCatcher silent; // takes connections, says nothing
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(silent.port())).c_str(), 1);
    dos::DosFile f = dos::dos_open("LPT1", OpenMode::write, Translation::text);
    ::unsetenv("CUPS_SERVER");
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.problem().failure, dos::PrinterFailure::no_answer);
}

// Without any CUPS server, or without lp, the printer cannot be had.
TEST(PrinterWithoutSpooler, NoServerOrNoLpMeansNoPrinter) {
    ::setenv("CUPS_SERVER", "/nonexistent/office-cups.sock", 1);
    dos::DosFile unreachable = dos::dos_open("LPT1", OpenMode::write, Translation::text);
    EXPECT_FALSE(unreachable.is_open());
    EXPECT_EQ(unreachable.problem().failure, dos::PrinterFailure::unreachable);
    ::unsetenv("CUPS_SERVER");

    std::string empty = testing::TempDir() + "office-no-lp";
    std::filesystem::create_directories(empty);
    testing_support::change_dos_settings([&](dos::DosSettings& s) { s.program_path = empty; });
    dos::DosFile no_lp = dos::dos_open("PRN", OpenMode::write, Translation::text);
    EXPECT_FALSE(no_lp.is_open());
    EXPECT_EQ(no_lp.problem().failure, dos::PrinterFailure::no_spooler);
    dos::dos_settings_reset();
    EXPECT_TRUE(dos::dos_open("NUL", OpenMode::write, Translation::text).is_open());
}

} // namespace
