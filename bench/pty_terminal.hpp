// The terminal presenter attached to a pseudo-terminal of 80x25 whose other
// end a thread drains and counts, for the benchmarks.
#pragma once

#include "host/terminal.hpp"

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace bench {

struct PtyTerminal {
    int master = -1, slave = -1;
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    std::atomic<long> bytes{0};
    std::atomic<bool> stop{false};
    std::thread drain;

    PtyTerminal() {
        winsize size{25, 80, 0, 0};
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            std::abort();
        out = ::fdopen(::dup(slave), "w");
        in = ::fdopen(::dup(slave), "r");
        drain = std::thread([this] {
            char buffer[65536];
            while (!stop) {
                ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0)
                    bytes += n;
                else if (n < 0)
                    break;
            }
        });
        if (host::terminal_start_on(out, in) != 0)
            std::abort();
    }
    ~PtyTerminal() {
        host::terminal_stop();
        stop = true;
        ::close(slave);
        std::fclose(out);
        std::fclose(in);
        ::close(master);
        drain.join();
    }
    // Waits until the drain has read everything sent so far; the count.
    long settle() {
        long last = -1;
        while (bytes != last) {
            last = bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return last;
    }
};

} // namespace bench
