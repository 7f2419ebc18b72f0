// Printing 100,000 labels from a 1,000,000-line data file to a file: two
// across, ten down, every record advance shown on the main screen. Headless,
// and with the terminal presenter attached to a pseudo-terminal; 10,000
// typeset into a PDF file, against the same labels written to a file in the
// same run; and the peak memory of runs from 1,000 to 1,000,000 labels.
#include "bench_label_pty.hpp"

#include "label/main_screen.hpp"
#include "label/private/print_state.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Prints labels from the data file to the destination, again and again;
// the size of what was written is the counter named size_counter. layout,
// when given, changes the default layout once the module has started.
// One run of the labels from the first record to the destination.
void print_run(long labels, const char* destination) {
    label::set_text(label::settings().printer_destination, destination);
    label::rewind_merge_file();
    label::read_record();
    if (label::open_label_printer() != 0)
        return;
    while (label::merge_file().current <= labels)
        if (label::print_label_page(labels) != 0)
            break;
    label::close_printer(label::Mode::label);
}

void print_labels(benchmark::State& state, long labels, bool terminal, const char* destination,
                  const char* size_counter, void (*layout)() = nullptr) {
    std::string name = bench_label::data_file(1000000);
    auto pty = bench_label::attach_screen(terminal);
    if (layout)
        layout();
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    long bytes = 0;
    for (auto _ : state) {
        print_run(labels, destination);
        if (!std::filesystem::exists(destination)) {
            state.SkipWithError("nothing printed");
            break;
        }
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

// Labels typeset into a PDF file, three across on sheets of 30: how long a
// user waits.
void three_across_sheets() {
    label::LabelSettings& l = label::settings().labels;
    for (auto [field, value] : {std::pair{l.paglen, "0"}, {l.noacross, "3"}, {l.wbl, "33"}})
        label::set_text(field, label::number_capacity + 1, value);
    label::settings().label_page.cpi = 12;
}

void BM_PrintLabelsToPdf(benchmark::State& state) {
    print_labels(state, state.range(0), false, "LABELS.PDF", "pdf_bytes", three_across_sheets);
}

BENCHMARK(BM_PrintLabelsToPdf)
    ->ArgNames({"labels"})
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same labels typeset into a PDF and written to a file, one after the
// other in each iteration: pdf_vs_file is how many times the file's time the
// PDF takes (the limit is 5).
void BM_PdfAgainstFile(benchmark::State& state) {
    long labels = state.range(0);
    std::string name = bench_label::data_file(1000000);
    bench_label::attach_screen(false);
    three_across_sheets();
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    double pdf_seconds = 0, file_seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        print_run(labels, "LABELS.PRN");
        file_seconds += seconds_since(start);
        start = std::chrono::steady_clock::now();
        print_run(labels, "LABELS.PDF");
        pdf_seconds += seconds_since(start);
    }
    label::close_merge_file();
    state.counters["file_ms"] =
        benchmark::Counter(file_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["pdf_ms"] =
        benchmark::Counter(pdf_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["pdf_vs_file"] = pdf_seconds / file_seconds;
}

BENCHMARK(BM_PdfAgainstFile)
    ->ArgNames({"labels"})
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The peak resident memory of one run, in KiB: the kernel's high-water mark
// is set back to what is resident now before it (Linux's clear_refs).
long run_peak_kib(long labels, const char* destination) {
    std::ofstream("/proc/self/clear_refs") << "5";
    print_run(labels, destination);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Peak memory of a run to a file and into a PDF, from 1,000 to 1,000,000
// labels: it must not grow with the run.
void BM_PrintLabelsPeakMemory(benchmark::State& state) {
    long labels = state.range(0);
    const char* destination = state.range(1) ? "LABELS.PDF" : "LABELS.PRN";
    std::string name = bench_label::data_file(1000000);
    bench_label::attach_screen(false);
    three_across_sheets();
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    long peak = 0;
    for (auto _ : state)
        peak = run_peak_kib(labels, destination);
    label::close_merge_file();
    state.counters["run_peak_kib"] = static_cast<double>(peak);
}

BENCHMARK(BM_PrintLabelsPeakMemory)
    ->ArgNames({"labels", "pdf"})
    ->Args({1000, 0})
    ->Args({1000000, 0})
    ->Args({1000, 1})
    ->Args({1000000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
