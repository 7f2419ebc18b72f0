// The share of a core this process uses while serial_read_timed waits on a
// silent line: it must sleep in the kernel, not poll.
#pragma once

#include "../tests/serial/pty_peer.hpp"
#include "serial/serial_port.hpp"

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

} // namespace bench_idle
