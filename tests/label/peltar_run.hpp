// Runs the label program on the headless screen from a scratch directory.
#pragma once

#include "host/headless.hpp"
#include "label/program.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace peltar_test {

// A scratch current directory for one test.
struct ScratchDir {
    std::filesystem::path dir, old;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "peltar-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Runs peltar with the arguments after the program name. Returns the exit
// status, or -1 when the program was still waiting for a key when the
// script ran out (the screen then shows where it stood).
inline int run(std::vector<std::string> args) {
    args.insert(args.begin(), "peltar");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    try {
        return label::run_peltar(static_cast<int>(args.size()), argv.data());
    } catch (const host::HeadlessKeysExhausted&) {
        return -1;
    }
}

inline std::string row_text(int row, int first = 0, int last = 79) {
    return host::headless_text(row, first, last);
}

// Column of the first appearance of text on a row, or -1.
inline int find_on_row(int row, const std::string& text) {
    std::string::size_type at = row_text(row).find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

} // namespace peltar_test
