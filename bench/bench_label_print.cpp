// Printing 100,000 labels from a 1,000,000-line data file to a file: two
// across, ten down, the main screen following the records. Headless, and
// with the terminal presenter attached to a pseudo-terminal; the same run
// against `cat` writing the same bytes; 10,000 typeset into a PDF file,
// against the same labels written to a file in the same run; and the peak
// memory of runs from 1,000 to 1,000,000 labels.
#include "bench_label_pty.hpp"

#include "label/main_screen.hpp"
#include "label/private/print_state.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

namespace {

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

// The screen (see attach_screen), the layout (the default, or what layout
// makes of it once the module has started) and the main screen on the
// large data file, open.
std::unique_ptr<bench_label::PtyTerminal> open_data(bool terminal, void (*layout)() = nullptr) {
    std::string name = bench_label::data_file(1000000);
    auto pty = bench_label::attach_screen(terminal);
    if (layout)
        layout();
    label::draw_title_screen();
    label::open_merge_file(name.c_str());
    return pty;
}

// Prints labels from the data file to the destination, again and again;
// the size of what was written is the counter named size_counter.
void print_labels(benchmark::State& state, long labels, bool terminal, const char* destination,
                  const char* size_counter, void (*layout)() = nullptr) {
    auto pty = open_data(terminal, layout);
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

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The files the runs below write, removed before each, so that every run
// writes a new file (emptying an old one has a cost of its own).
const char* const outputs[] = {"LABELS.PRN", "LABELS.PDF", "CAT.PRN"};

// A run and its yardstick on the data file, one after the other in each
// iteration: their average times as NAME_ms and YARDSTICK_ms, and how many
// times the yardstick's time the run takes as NAME_vs_YARDSTICK. Either
// returns false when it did not run.
template <typename Run, typename Yardstick>
void time_against(benchmark::State& state, bool terminal, void (*layout)(), const std::string& name,
                  Run run, const std::string& yardstick_name, Yardstick yardstick) {
    auto pty = open_data(terminal, layout);
    double run_seconds = 0, yardstick_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* output : outputs)
            std::filesystem::remove(output);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        bool ran = run();
        run_seconds += seconds_since(start);
        start = std::chrono::steady_clock::now();
        ran = yardstick() && ran;
        yardstick_seconds += seconds_since(start);
        if (!ran) {
            state.SkipWithError((name + " or " + yardstick_name + " did not run").c_str());
            break;
        }
    }
    label::close_merge_file();
    state.counters[name + "_ms"] =
        benchmark::Counter(run_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters[yardstick_name + "_ms"] =
        benchmark::Counter(yardstick_seconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters[name + "_vs_" + yardstick_name] = run_seconds / yardstick_seconds;
}

// One run of labels to a file that must come out.
bool print_file(long labels, const char* destination) {
    print_run(labels, destination);
    return std::filesystem::exists(destination);
}

// The labels printed to a file, and then `cat` writing the same bytes to
// another: file_vs_cat is how many times cat's time the printing takes (the
// limit is 3).
void BM_FileAgainstCat(benchmark::State& state) {
    long labels = state.range(0);
    time_against(
        state, state.range(1) != 0, nullptr, "file",
        [labels] { return print_file(labels, "LABELS.PRN"); }, "cat",
        [] {
            return bench_label::run_tool({"cat", "LABELS.PRN"}, "CAT.PRN") &&
                   std::filesystem::file_size("CAT.PRN") ==
                       std::filesystem::file_size("LABELS.PRN");
        });
}

BENCHMARK(BM_FileAgainstCat)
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

// The same labels typeset into a PDF and written to a file: pdf_vs_file is
// how many times the file's time the PDF takes (the limit is 5).
void BM_PdfAgainstFile(benchmark::State& state) {
    long labels = state.range(0);
    time_against(
        state, false, three_across_sheets, "pdf",
        [labels] { return print_file(labels, "LABELS.PDF"); }, "file",
        [labels] { return print_file(labels, "LABELS.PRN"); });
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
    open_data(false, three_across_sheets);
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
