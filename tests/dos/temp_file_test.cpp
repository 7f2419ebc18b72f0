// Temporary files created exclusively and removed on every way out, the
// environment lookup and the program's own folder.
#include "dos/program_path.hpp"
#include "dos/temp_file.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own under the system's temporary directory, with a random
// number in its name so that runs side by side do not meet.
struct TempFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("temp-file-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The error_code overload does not throw on a file system error, so a failed clean-up
        // cannot fail a test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(TempFileTest, IsCreatedWrittenAndRemovedWhenItGoes) {
    std::string path = (dir / "TMPAA.AAA").string();
    {
        // The inner block ends the object's life before the last two checks; the length of 5 read
        // after close() shows that closing alone leaves the file in place.
        dos::TempFile file;
        ASSERT_EQ(file.create(path), dos::CreateResult::created);
        EXPECT_EQ(file.write("hello", 5), 0);
        EXPECT_EQ(file.close(), 0);
        EXPECT_EQ(dos::file_length(path), 5);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(dos::file_length(path), -1);
}

TEST_F(TempFileTest, NeverOpensAnExistingNameOrLink) {
    std::string taken = (dir / "taken").string();
    std::ofstream(taken) << "keep";
    // The link dangles: an open that followed it would create "elsewhere", which the check further
    // down rules out.
    fs::create_symlink(dir / "elsewhere", dir / "link");
    dos::TempFile file;
    EXPECT_EQ(file.create(taken), dos::CreateResult::exists);
    EXPECT_EQ(file.create((dir / "link").string()), dos::CreateResult::exists);
    EXPECT_EQ(file.create((dir / "no-such-folder" / "x").string()), dos::CreateResult::failed);
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    std::ifstream in(taken);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    // After three failed create() calls the object still holds no file.
    EXPECT_EQ(file.write("x", 1), -1) << "no file, no write";
}

TEST_F(TempFileTest, IsRemovedWhenTheProgramIsKilled) {
    // closing the terminal window while help is shown, for instance
    for (int sig : {SIGTERM, SIGHUP}) {
        std::string path = (dir / ("TMPAA." + std::to_string(sig))).string();
        // The signal has to end a process, so a child takes it. Raising it runs no destructor, so
        // the removal cannot come from file going out of scope.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dos::TempFile file;
            // Exit codes 1 (not created) and 2 (signal survived) are both normal exits, so
            // WIFSIGNALED in the parent fails for either.
            if (file.create(path) != dos::CreateResult::created)
                ::_exit(1);
            ::raise(sig);
            ::_exit(2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the program";
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_FALSE(fs::exists(path)) << "signal " << sig;
    }
}

TEST(ProgramPath, IsTheFolderOfTheRunningExecutable) {
    std::string folder = dos::program_directory();
    ASSERT_FALSE(folder.empty());
    // test_dos must be the file name of the binary these tests are built into.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "test_dos"));
}

} // namespace
