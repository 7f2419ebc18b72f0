// A private folder per test, and running the archive tools and helplib in it.
#pragma once

#include "support/files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace helpview_test {

namespace fs = std::filesystem;

// Gives each test a folder of its own, runs shell commands there and produces repeatable input
// data. TempDirTest creates dir in SetUp and deletes it in TearDown, so a derived fixture must
// call the base SetUp before it uses dir. run_in returns exit status and output together, with the
// output kept as raw bytes.
inline std::string helplib_path() {
    return std::string(OFFICE_BINARY_DIR) + "/src/apps/helplib";
}

struct ToolRun {
    int status;
    std::string output;
};

// Runs a shell command in dir, capturing its standard output (and standard
// error when with_errors).
inline ToolRun run_in(const fs::path& dir, const std::string& command, bool with_errors = false) {
    // The redirection is added at the very end, so in a pipeline or list it applies to the last
    // command alone. The folder name stands in single quotes and must not contain one.
    std::string line =
        "cd '" + dir.string() + "' && " + command + (with_errors ? " 2>&1" : " 2>/dev/null");
    // -1 stands for a shell that could not be started or did not exit normally; real exit statuses
    // are 0 to 255.
    ToolRun run{-1, ""};
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe)
        return run;
    char buf[65536];
    std::size_t n;
    // Appending by count keeps zero bytes. The output is read to its end before pclose, so the
    // command is not cut short.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        run.output.append(buf, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

using testing_support::read_file;

using testing_support::write_file;

struct TempDirTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep tests that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("helpview-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The form with an error code does not throw, so a failed cleanup cannot fail a test.
        fs::remove_all(dir, ec);
    }
};

// Inputs that make arc choose each of its methods.
inline std::string random_bytes(std::size_t size, unsigned seed) {
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on
    // each run.
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}
inline std::string long_runs(unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    // Makes 60 runs of 5 to 204 equal bytes each.
    for (int i = 0; i < 60; ++i)
        s += std::string(5 + rng() % 200, static_cast<char>(rng()));
    return s;
}
inline std::string skewed_letters(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s;
    // The literal has 17 characters, 8 of them a, so the modulus must change along with it.
    for (std::size_t i = 0; i < size; ++i)
        s += "aaaaaaaabbbbccd \n"[rng() % 17];
    return s;
}
// Counts words, not bytes. Few words repeated often suit crunching, and the modulus 15 must match
// the vocabulary.
inline std::string prose(std::size_t words, unsigned seed) {
    static const char* vocabulary[] = {"the ",    "label ",  "envelope ", "printer ", "margin ",
                                       "field ",  "record ", "press ",    "Esc ",     "to ",
                                       "leave\n", "choose ", "a ",        "file\n",   "lines "};
    std::mt19937 rng(seed);
    std::string s;
    for (std::size_t i = 0; i < words; ++i)
        s += vocabulary[rng() % 15];
    return s;
}

} // namespace helpview_test
