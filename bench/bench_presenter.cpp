// The terminal presenter: bytes sent and time taken for a full repaint (of
// code page 437 glyphs and of letters it lacks), one menu bar move and
// 10,000 small writes between two flushes, on a real pseudo-terminal whose
// other end is drained and counted.
#include "host/keyboard.hpp"
#include "host/terminal.hpp"
#include "host/video_memory.hpp"
#include "pty_terminal.hpp"
#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using bench::PtyTerminal;

PtyTerminal* terminal;

void paint_all(std::uint8_t ch, std::uint8_t attr) {
    for (host::Cell& cell : host::video().cells)
        cell = host::cp437_cell(ch, attr);
}

const char* const descriptions[] = {
    "Return to your operating system prompt",
    "Enter the name of the word processing file to use",
    "Examine data file and move through records",
    "Enter the manual input mode",
    "Print a single sample page of labels using address window",
    "Print labels using address window and data file",
    "Enter address source, margins, ",
    "Change colors, save setups, & other utility functions",
};

// What a popup bar move changes: the line the bar left goes back to the
// item colours, the line it reached turns into the bar, and the
// description line shows the new item's text.
void move_bar(int from, int to) {
    auto& cells = host::video().cells;
    for (int col = 45; col < 75; ++col) {
        cells[from * 80 + col].attr = 0x17;
        cells[to * 80 + col].attr = 0x4F;
    }
    screen::put_centered_line(23, descriptions[to - 12], 0x4F);
}

// One flush of what changed, timed; the bytes it sent (the waits for the
// drain to catch up are not timed).
long timed_flush(benchmark::State& state) {
    state.PauseTiming();
    long before = terminal->settle();
    state.ResumeTiming();
    host::present_now();
    state.PauseTiming();
    long sent = terminal->settle() - before;
    state.ResumeTiming();
    return sent;
}

// Frames that each paint every cell anew with the generation's cell.
void full_repaints(benchmark::State& state, host::Cell (*cell_of)(int generation)) {
    long sent = 0;
    int generation = 0;
    for (auto _ : state) {
        ++generation;
        for (host::Cell& cell : host::video().cells)
            cell = cell_of(generation);
        sent += timed_flush(state);
    }
    state.counters["bytes_per_frame"] = static_cast<double>(sent) / state.iterations();
}

std::uint8_t frame_attr(int generation) {
    return generation % 2 ? 0x1F : 0x4E;
}

void BM_FullRepaint(benchmark::State& state) {
    full_repaints(state, [](int generation) {
        return host::cp437_cell(static_cast<std::uint8_t>(0xB0 + generation % 3),
                                frame_attr(generation));
    });
}

// Letters code page 437 lacks, two bytes each in UTF-8, as a screen of data
// records from outside shows them.
void BM_FullRepaintUnicode(benchmark::State& state) {
    full_repaints(state, [](int generation) {
        return host::Cell{generation % 2 ? U'\u0141' : U'\u017C', frame_attr(generation)};
    });
}

void BM_MenuBarMove(benchmark::State& state) {
    paint_all(' ', 0x17);
    screen::cursor_off(); // as the popup menu does
    for (int row = 12; row < 20; ++row)
        for (int col = 45; col < 75; ++col)
            host::video().cells[row * 80 + col] = host::cp437_cell('a' + row, 0x17);
    host::present_now();
    terminal->settle();
    long sent = 0;
    int row = 12;
    for (auto _ : state) {
        int next = row == 19 ? 12 : row + 1;
        move_bar(row, next);
        row = next;
        sent += timed_flush(state);
    }
    state.counters["bytes_per_move"] = static_cast<double>(sent) / state.iterations();
    screen::cursor_on();
}

void BM_TenThousandSmallWritesBetweenFlushes(benchmark::State& state) {
    long sent = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            seed = seed * 1103515245u + 12345u;
            host::video().cells[(seed >> 8) % 2000] = host::cp437_cell('0' + i % 10, 0x07);
            host::present_lazy(); // what a printing loop's key poll does
        }
        sent += timed_flush(state);
    }
    state.counters["bytes_last_flush"] = static_cast<double>(sent) / state.iterations();
}

// The real popup menu reading Down keys from the terminal: the bytes one
// bar move sends back, hot letters and description line included.
void BM_PopupBarMove(benchmark::State& state) {
    static const char* const items[] = {
        " Exit",         " Data File Name",        " View Records In Data File",
        " Manual Input", " One Page Labels Print", " Print Labels Using Data File ",
        " Setup Menu",   " Utilities Menu",        nullptr};
    screen::reset_toolkit(screen::Profile{});
    screen::detect_display();
    paint_all(' ', 0x17);
    std::thread menu([] {
        screen::popup_menu(11, 44, 0x17, 0x4F, 0x1F, 23, 1, items, descriptions, "Main Menu");
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long sent = 0;
    for (auto _ : state) {
        long before = terminal->settle();
        if (write(terminal->master, "\x1bOB", 3) != 3) // Down in keypad mode
            std::abort();
        sent += terminal->settle() - before;
    }
    if (write(terminal->master, "\x1b", 1) != 1)
        std::abort();
    menu.join();
    state.counters["bytes_per_move"] = static_cast<double>(sent) / state.iterations();
}

// Waiting for a key that does not come: CPU time used in two seconds.
void BM_IdleKeyWait(benchmark::State& state) {
    double cpu_ms = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        host::wait_key_or_fd(-1, 2000);
        getrusage(RUSAGE_SELF, &after);
        auto ms = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
                   (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
        };
        cpu_ms += ms(after) - ms(before);
    }
    state.counters["cpu_ms_per_2s_wait"] = cpu_ms / state.iterations();
}

BENCHMARK(BM_PopupBarMove)->Iterations(100)->UseRealTime();
BENCHMARK(BM_IdleKeyWait)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_FullRepaintUnicode)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_MenuBarMove)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_TenThousandSmallWritesBetweenFlushes)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    // The terminal described to curses: a 16-colour xterm unless
    // BENCH_TERM names another (xterm, tmux-256color, linux).
    const char* term = std::getenv("BENCH_TERM");
    setenv("TERM", term ? term : "xterm-256color", 1);
    benchmark::Initialize(&argc, argv);
    terminal = new PtyTerminal;
    host::present_now();
    terminal->settle();
    benchmark::RunSpecifiedBenchmarks();
    delete terminal;
    benchmark::Shutdown();
    return 0;
}
