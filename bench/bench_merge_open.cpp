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
    std::unique_ptr<bench_label::PtyTerminal> pty;
    if (terminal)
        pty = std::make_unique<bench_label::PtyTerminal>();
    else
        host::headless_start();
    bench_label::start_label_module();
    for (auto _ : state) {
        label::open_merge_file(name.c_str());
        if (label::data_line_ends() != lines)
            state.SkipWithError("wrong line count");
    }
    label::close_merge_file();
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["max_rss_kib"] = static_cast<double>(bench_label::max_rss_kib());
    if (pty)
        state.counters["terminal_bytes"] = static_cast<double>(pty->bytes.load());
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
