// Printing 100,000 labels from a 1,000,000-line data file to a file: two
// across, ten down, every record advance shown on the main screen. Headless,
// and with the terminal presenter attached to a pseudo-terminal; and 10,000
// typeset into a PDF file.
#include "bench_label_pty.hpp"

#include "label/main_screen.hpp"
#include "label/private/print_state.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Prints labels from the data file to the destination, again and again;
// the size of what was written is the counter named size_counter. layout,
// when given, changes the default layout once the module has started.
void print_labels(benchmark::State& state, long labels, bool terminal, const char* destination,
                  const char* size_counter, void (*layout)() = nullptr) {
    std::string name = bench_label::data_file(1000000);
    auto pty = bench_label::attach_screen(terminal);
    if (layout)
        layout();
    label::set_text(label::settings().printer_destination, destination);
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
        bytes = static_cast<long>(std::filesystem::file_size(destination));
    }
    label::close_merge_file();
    bench_label::report(state, "labels_per_s", labels, pty.get());
    state.counters[size_counter] = static_cast<double>(bytes);
}

void BM_PrintLabels(benchmark::State& state) {
    print_labels(state, state.range(0), state.range(1) != 0, "LABELS.PRN", "output_bytes");
}

BENCHMARK(BM_PrintLabels)
    ->ArgNames({"labels", "terminal"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Labels typeset into a PDF file by CUPS's text filter (cupsfilter,
// cups-filters), three across on sheets of 30: how long a user waits.
void three_across_sheets() {
    label::LabelSettings& l = label::settings().labels;
    for (auto [field, value] : {std::pair{l.paglen, "0"}, {l.noacross, "3"}, {l.wbl, "33"}})
        label::set_text(field, label::number_capacity + 1, value);
}

void BM_PrintLabelsToPdf(benchmark::State& state) {
    print_labels(state, state.range(0), false, "LABELS.PDF", "pdf_bytes", three_across_sheets);
}

BENCHMARK(BM_PrintLabelsToPdf)
    ->ArgNames({"labels"})
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
