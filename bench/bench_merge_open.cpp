// Opening a large merge data file: counting its records with a dot flowing
// through the data window for each, then showing record 1. Headless, and with
// the terminal presenter attached to a pseudo-terminal; beside it `wc -l` on
// the same files, the yardstick for a count. The goals: a UTF-8 file within
// 1.5 times the ASCII file of the same size (kind 1 against kind 0), a file
// with a quoted line break in every record within 2 times `wc -l` on it
// (kind 2). Memory stays flat in the size of the file: compare max_rss_kib
// between the sizes (run one size per process with --benchmark_filter for a
// clean figure), also for a file that is one record behind a quote that
// never closes, opened and moved to its ends.
#include "bench_label_pty.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_OpenMergeFile(benchmark::State& state) {
    long records = state.range(0);
    bool terminal = state.range(1) != 0;
    auto kind = static_cast<bench_label::DataKind>(state.range(2));
    std::string name = bench_label::data_file(records, kind);
    auto pty = bench_label::attach_screen(terminal);
    for (auto _ : state) {
        label::open_merge_file(name.c_str());
        if (label::data_line_ends() != records ||
            label::data_file_utf8() != (kind == bench_label::DataKind::utf8))
            state.SkipWithError("wrong record count or encoding");
    }
    label::close_merge_file();
    bench_label::report(state, "records_per_s", records, pty.get());
}

void BM_OpenUnclosedQuote(benchmark::State& state) {
    long lines = state.range(0);
    std::string name = bench_label::data_file(lines, bench_label::DataKind::unclosed);
    auto pty = bench_label::attach_screen(false);
    for (auto _ : state) {
        label::open_merge_file(name.c_str());
        for (int key : {screen::key::pgdn, screen::key::end, screen::key::pgup, screen::key::home})
            label::handle_record_key(key);
        if (label::data_record_count() != 1 || label::current_record() != 1)
            state.SkipWithError("not one record");
    }
    label::close_merge_file();
    bench_label::report(state, "lines_per_s", lines, pty.get());
}

// `wc -l` started on the file, its output thrown away; the time includes
// starting the process, as a user running it would see.
void BM_WcLines(benchmark::State& state) {
    std::string name =
        bench_label::data_file(state.range(0), static_cast<bench_label::DataKind>(state.range(1)));
    for (auto _ : state) {
        if (!bench_label::run_tool({"wc", "-l", name}, "/dev/null")) {
            state.SkipWithError("wc -l did not run");
            break;
        }
    }
}

BENCHMARK(BM_WcLines)
    ->ArgNames({"records", "kind"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_OpenMergeFile)
    ->ArgNames({"records", "terminal", "kind"})
    ->Args({100000, 0, 0})
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({1000000, 0, 1})
    ->Args({1000000, 0, 2})
    ->Args({10000000, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_OpenUnclosedQuote)
    ->ArgNames({"lines"})
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
