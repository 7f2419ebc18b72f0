// Runs of several kinds compared: taken in turn round after round (the
// first kind of each round moving on), so that a noisy stretch of the
// machine falls on all of them alike. Each kind's median is reported in ms,
// and its ratio to the first kind's.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A kind of run: its seconds, or a negative count when it failed.
struct RunKind {
    const char* name;
    std::function<double()> run;
};

inline void interleave(benchmark::State& state, const std::vector<RunKind>& kinds, int rounds) {
    std::vector<std::vector<double>> times(kinds.size());
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                std::size_t which = (k + static_cast<std::size_t>(round)) % kinds.size();
                double seconds = kinds[which].run();
                if (seconds < 0) {
                    state.SkipWithError((std::string(kinds[which].name) + " failed").c_str());
                    return;
                }
                times[which].push_back(seconds);
            }
        }
    }
    double reference = median(times[0]) * 1000;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        double ms = median(times[k]) * 1000;
        state.counters[std::string(kinds[k].name) + "_ms"] = ms;
        if (k > 0)
            state.counters[std::string(kinds[k].name) + "_vs_" + kinds[0].name] = ms / reference;
    }
}

} // namespace bench
