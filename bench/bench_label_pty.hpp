// Shared by the label benchmarks: a scratch folder with a large merge data
// file, the terminal presenter attached to a pseudo-terminal whose other end
// is drained by a thread, and the peak memory of the process.
#pragma once

#include "host/headless.hpp"
#include "host/terminal.hpp"
#include "label/display.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/settings.hpp"
#include "pty_terminal.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench_label {

// A scratch current folder, removed at exit. The path outlives every static
// destructor, so the exit handler can still use it.
inline const std::filesystem::path& scratch() {
    static const std::filesystem::path* dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-label-XXXXXX");
        auto* made = new std::filesystem::path(::mkdtemp(pattern.data()));
        std::filesystem::current_path(*made);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(scratch(), ignored);
        });
        return made;
    }();
    return *dir;
}

// The kinds of customer list: plain ASCII; UTF-8 with accented names in
// every field, of the same size and shape as the ASCII one (each letter
// there spelt with as many plain letters as it takes bytes); ASCII with a
// line break inside a quoted field of every record, as spreadsheets write a
// cell of two lines; and plain records behind a quote in the first line
// that never closes, so that the whole file is one record.
enum class DataKind { ascii = 0, utf8 = 1, multiline = 2, unclosed = 3 };

// A customer list of the given number of lines, made once; returns its name.
inline std::string data_file(long records, DataKind kind = DataKind::ascii) {
    scratch();
    static const char* const prefix[] = {"D", "U", "M", "Q"};
    const int k = static_cast<int>(kind);
    std::string name = prefix[k] + std::to_string(records) + ".TXT";
    if (!std::filesystem::exists(name)) {
        std::ofstream out(name, std::ios::binary);
        struct Shape {
            const char* name;
            const char* company;
            const char* city;
            const char* quote;
        };
        static const Shape shapes[] = {
            {"\"LLukasz ZZoollcc ", "\"Zakllady LLoodzkie, Inc.\"", "Krakoow", "\""},
            {"\"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87 ",
             "\"Zak\xC5\x82"
             "ady \xC5\x81\xC3\xB3"
             "dzkie, Inc.\"",
             "Krak\xC3\xB3w", "\""},
            {"\"LLukasz ZZoollcc ", "\"Zakllady LLoodzkie,\r\nWest Division\"", "Krakoow", "\""},
            {"LLukasz ZZoollcc ", "Zakllady LLoodzkie Inc.", "Krakoow", ""},
        };
        const Shape& shape = shapes[k];
        if (kind == DataKind::unclosed)
            out << "\"Acme, the quote never closes,\r\n";
        std::string line;
        for (long i = 1; i <= records; ++i) {
            line = shape.name + std::to_string(i) + shape.quote + "," + shape.company + "," +
                   std::to_string(i % 9999) + " Main St,," + shape.city + ",IL,62701\r\n";
            out << line;
        }
    }
    return name;
}

inline void start_label_module() {
    label::reset_display();
    screen::detect_display();
    label::reset_settings(label::Mode::label);
    label::reset_merge_file();
}

using bench::PtyTerminal;

// Runs a standard tool as a user would (found on the PATH, started afresh:
// the start is part of its time), its standard output into output; true
// when it ran and succeeded.
inline bool run_tool(std::vector<std::string> args, const char* output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    int status = 0;
    bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
               waitpid(pid, &status, 0) == pid && status == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

// Peak resident memory of the process so far, in KiB.
inline long max_rss_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The screen a run draws on: the terminal presenter on a pseudo-terminal, or
// the headless screen (nullptr); then the label module from its start.
inline std::unique_ptr<PtyTerminal> attach_screen(bool terminal) {
    std::unique_ptr<PtyTerminal> pty;
    if (terminal)
        pty = std::make_unique<PtyTerminal>();
    else
        host::headless_start();
    start_label_module();
    return pty;
}

// The counters both benchmarks report: items a second, peak memory, and what
// the presenter sent.
inline void report(benchmark::State& state, const char* rate_name, long items,
                   const PtyTerminal* pty) {
    state.counters[rate_name] = benchmark::Counter(static_cast<double>(items),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["max_rss_kib"] = static_cast<double>(max_rss_kib());
    if (pty)
        state.counters["terminal_bytes"] = static_cast<double>(pty->bytes.load());
}

} // namespace bench_label
