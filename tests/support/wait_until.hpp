// The tests' one wait: for what a test expects, with a generous deadline,
// looking again every few milliseconds, never a fixed pause.
#pragma once

#include <chrono>
#include <thread>

namespace testing_support {

// True as soon as the condition holds; false after limit_ms.
template <typename Condition>
bool wait_until(Condition condition, int limit_ms = 5000, int look_every_ms = 2) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(look_every_ms));
    }
    return true;
}

} // namespace testing_support
