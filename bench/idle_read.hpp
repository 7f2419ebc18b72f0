// The share of a core this process uses while serial_read_timed waits on a
// silent line: it must sleep in the kernel, not poll.
#pragma once

#include "serial/serial_port.hpp"
#include "support/pty_peer.hpp"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench_idle {

inline void measure_idle_read(benchmark::State& state, int seconds) {
    for (auto _ : state) {
        double cpu_before = testing_pty::own_cpu_seconds();
        auto start = std::chrono::steady_clock::now();
        unsigned char byte;
        int count = 1;
        serial::serial_read_timed(&count, &byte, seconds * 1000);
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = testing_pty::own_cpu_seconds() - cpu_before;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["cpu_ms"] = cpu * 1000.0;
    }
}

// Opens COM1 (the device or modem NORVDIAL_COM1 names) and measures the
// idle read on it.
inline void measure_idle_on_com1(benchmark::State& state, int seconds) {
    serial::serial_reset();
    if (serial::serial_open(1, 0) != serial::open_ok) {
        state.SkipWithError("port did not open");
        return;
    }
    measure_idle_read(state, seconds);
    serial::serial_reset();
}

} // namespace bench_idle
