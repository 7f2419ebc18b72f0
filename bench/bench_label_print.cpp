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
    auto pty = bench_label::attach_screen(terminal);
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
    bench_label::report(state, "labels_per_s", labels, pty.get());
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PrintLabels)
    ->ArgNames({"labels", "terminal"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same labels typeset into a PDF file by CUPS's text filter, three
// across on sheets of 30: how long a user waits for the file.
void BM_PrintLabelsToPdf(benchmark::State& state) {
    long labels = state.range(0);
    std::string name = bench_label::data_file(1000000);
    auto pty = bench_label::attach_screen(false);
    label::LabelSettings& l = label::settings().labels;
    for (auto [field, value] : {std::pair{l.paglen, "0"}, {l.noacross, "3"}, {l.wbl, "33"}})
        label::set_text(field, label::number_capacity + 1, value);
    label::set_text(label::settings().printer_destination, "LABELS.PDF");
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    long bytes = 0;
    for (auto _ : state) {
        label::rewind_merge_file();
        label::read_record();
        if (label::open_label_printer() != 0) {
            state.SkipWithError("no text filter (cupsfilter, cups-filters)");
            break;
        }
        while (label::merge_file().current <= labels)
            if (label::print_label_page(labels) != 0)
                break;
        label::close_printer(label::Mode::label);
        bytes = static_cast<long>(std::filesystem::file_size("LABELS.PDF"));
    }
    label::close_merge_file();
    bench_label::report(state, "labels_per_s", labels, pty.get());
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PrintLabelsToPdf)
    ->ArgNames({"labels"})
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
