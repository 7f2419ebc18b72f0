// Printing 100,000 labels from a 1,000,000-line data file to a file: two
// across, ten down, every record advance shown on the main screen. Headless,
// and with the terminal presenter attached to a pseudo-terminal.
#include "bench_label_pty.hpp"

#include "label/main_screen.hpp"
#include "label/private/print_state.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_PrintLabels(benchmark::State& state) {
    long labels = state.range(0);
    bool terminal = state.range(1) != 0;
    std::string name = bench_label::data_file(1000000);
    std::unique_ptr<bench_label::PtyTerminal> pty;
    if (terminal)
        pty = std::make_unique<bench_label::PtyTerminal>();
    else
        host::headless_start();
    bench_label::start_label_module();
    label::set_text(label::settings().printer_destination, "LABELS.PRN");
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    long bytes = 0;
    for (auto _ : state) {
        label::rewind_merge_file();
        label::read_record();
        if (label::open_label_printer() != 0) {
            state.SkipWithError("cannot open the destination");
            break;
        }
        while (label::merge_file().current <= labels)
            if (label::print_label_page(labels) != 0)
                break;
        label::close_printer(label::Mode::label);
        bytes = static_cast<long>(std::filesystem::file_size("LABELS.PRN"));
    }
    label::close_merge_file();
    state.counters["labels_per_s"] = benchmark::Counter(
        static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["output_bytes"] = static_cast<double>(bytes);
    state.counters["max_rss_kib"] = static_cast<double>(bench_label::max_rss_kib());
    if (pty)
        state.counters["terminal_bytes"] = static_cast<double>(pty->bytes.load());
}

BENCHMARK(BM_PrintLabels)
    ->ArgNames({"labels", "terminal"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
