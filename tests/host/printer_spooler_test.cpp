// The printer devices through a real private CUPS server: jobs arrive byte
// for byte on the queue's socket, and a missing, stopped or refusing spooler
// makes the printer impossible to open or the job fail.
#include "host/dos_file.hpp"
#include "host/printer_cups_server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using host::OpenMode;
using host::Translation;

// Each test gets its own server with LABELS as the default queue, whose jobs end up at the
// catcher's socket.
class PrinterSpooler : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        cups = test_cups::PrivateCups::start(&why);
        // A machine where the server cannot start skips these tests and shows the reason, instead
        // of failing them.
        if (!cups)
            GTEST_SKIP() << "no private CUPS server: " << why;
        ASSERT_TRUE(cups->add_raw_queue("LABELS", catcher.port(), true));
    }

    // Prints through a device name and returns the close result.
    int print(const char* device, const std::string& bytes, Translation t = Translation::text) {
        host::DosFile f = host::dos_open(device, OpenMode::write, t);
        // -2 marks a device that did not open, which keeps it apart from the -1 of a close that
        // failed.
        if (!f.is_open())
            return -2;
        f.write(bytes.data(), bytes.size());
        return f.close();
    }

    // Declared before the server so that it is destroyed after it: the socket the queue prints to
    // outlives the server.
    test_cups::PrintCatcher catcher;
    std::unique_ptr<test_cups::PrivateCups> cups;
};

TEST_F(PrinterSpooler, DeliversTheJobAsTextWithCrLfLineEnds) {
    ASSERT_EQ(print("LPT1", "Ann Smith\n12 Main St\n\f"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "Ann Smith\r\n12 Main St\r\n\f");
}

TEST_F(PrinterSpooler, PassesEveryByteOfARawJobUnchanged) {
    std::string bytes;
    // 300 rounds of 256 values make 76,800 bytes, and each round holds the LF that text mode would
    // expand to CR LF.
    for (int round = 0; round < 300; ++round) // larger than one write buffer
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    ASSERT_EQ(print("prn:", bytes, Translation::raw), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), bytes);
}

TEST_F(PrinterSpooler, EveryPrinterNameReachesTheQueueAndLpdestChoosesIt) {
    test_cups::PrintCatcher other;
    // Not the default queue, so a job can reach it only because LPDEST names it; once the variable
    // is gone, LPT3 prints to LABELS again.
    ASSERT_TRUE(cups->add_raw_queue("ENVELOPES", other.port(), false));
    ::setenv("LPDEST", "ENVELOPES", 1);
    ASSERT_EQ(print("lpt2", "to the envelope queue\n"), 0);
    ::unsetenv("LPDEST");
    EXPECT_EQ(other.wait_for_job(20000), "to the envelope queue\r\n");
    ASSERT_EQ(print("LPT3:", "default queue\n"), 0);
    EXPECT_EQ(catcher.wait_for_job(20000), "default queue\r\n");
}

TEST_F(PrinterSpooler, AStoppedOrRefusingQueueCannotBeOpened) {
    // Disabling stops a queue from printing while it still accepts jobs; rejecting makes it turn
    // new jobs away. Either state alone must keep the device from opening, so the first is undone
    // before the second is tried.
    ASSERT_TRUE(cups->tool("cupsdisable", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "held\n"), -2);
    ASSERT_TRUE(cups->tool("cupsenable", {"LABELS"}));
    ASSERT_TRUE(cups->tool("cupsreject", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "refused\n"), -2);
    ASSERT_TRUE(cups->tool("cupsaccept", {"LABELS"}));
    EXPECT_EQ(print("LPT1", "back\n"), 0);
    // The first job to arrive is the last one printed, so neither failed attempt left a job behind
    // in the queue.
    EXPECT_EQ(catcher.wait_for_job(20000), "back\r\n");
}

TEST_F(PrinterSpooler, AJobRefusedAtCloseIsAFailure) {
    host::DosFile f = host::dos_open("LPT1", OpenMode::write, Translation::text);
    ASSERT_TRUE(f.is_open());
    f.puts("never printed\n");
    // The queue starts refusing only after the open succeeded and text was written, which leaves
    // close as the place where the failure shows.
    ASSERT_TRUE(cups->tool("cupsreject", {"LABELS"}));
    EXPECT_EQ(f.close(), -1);
}

TEST_F(PrinterSpooler, NoDefaultQueueCannotBeOpened) {
    // Deletes the only queue, so the server runs but has no default destination.
    ASSERT_TRUE(cups->tool("lpadmin", {"-x", "LABELS"}));
    EXPECT_EQ(print("LPT1", "nowhere\n"), -2);
}

// Without any CUPS server, or without lp, the printer cannot be had.
TEST(PrinterWithoutSpooler, NoServerOrNoLpMeansNoPrinter) {
    ::setenv("CUPS_SERVER", "/nonexistent/office-cups.sock", 1);
    EXPECT_FALSE(host::dos_open("LPT1", OpenMode::write, Translation::text).is_open());
    ::unsetenv("CUPS_SERVER");

    const char* old = std::getenv("PATH");
    // Copied because the setenv call below may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    // With PATH naming only this empty directory, no lp command can be found.
    std::string empty = testing::TempDir() + "office-no-lp";
    std::filesystem::create_directories(empty);
    ::setenv("PATH", empty.c_str(), 1);
    EXPECT_FALSE(host::dos_open("PRN", OpenMode::write, Translation::text).is_open());
    ::setenv("PATH", saved.c_str(), 1);
    // The null device opens without a print queue.
    EXPECT_TRUE(host::dos_open("NUL", OpenMode::write, Translation::text).is_open());
}

} // namespace
