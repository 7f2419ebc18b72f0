// Opening a large merge data file: counting its lines with a dot flowing
// through the data window for each, then showing record 1. Headless, and with
// the terminal presenter attached to a pseudo-terminal. Memory stays flat in
// the size of the file: compare max_rss_kib between the sizes (run one size
// per process with --benchmark_filter for a clean figure).
#include "bench_label_pty.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_OpenMergeFile(benchmark::State& state) {
    long lines = state.range(0);
    bool terminal = state.range(1) != 0;
    std::string name = bench_label::data_file(lines);
    auto pty = bench_label::attach_screen(terminal);
    for (auto _ : state) {
        label::open_merge_file(name.c_str());
        if (label::data_line_ends() != lines)
            state.SkipWithError("wrong line count");
    }
    label::close_merge_file();
    bench_label::report(state, "lines_per_s", lines, pty.get());
}

BENCHMARK(BM_OpenMergeFile)
    ->ArgNames({"lines", "terminal"})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
