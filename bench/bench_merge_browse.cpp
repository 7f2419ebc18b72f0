// Moving back through a large merge data file: every step back scans for the
// line end before the record in hand, since no index of lines is kept. Runs
// of PgUp from the end of the file, and a move by number to a record just
// above two thirds of the current one (reached by stepping back).
#include "bench_label_pty.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_PreviousRecord(benchmark::State& state) {
    long steps = state.range(0);
    std::string name = bench_label::data_file(1000000);
    auto pty = bench_label::attach_screen(false);
    label::open_merge_file(name.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        label::handle_record_key(screen::key::end);
        state.ResumeTiming();
        for (long i = 0; i < steps; ++i)
            label::previous_record();
        if (label::current_record() != label::data_line_ends() + 1 - steps)
            state.SkipWithError("wrong record after stepping back");
    }
    label::close_merge_file();
    bench_label::report(state, "records_per_s", steps, pty.get());
}

BENCHMARK(BM_PreviousRecord)
    ->ArgNames({"steps"})
    ->Arg(1)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
