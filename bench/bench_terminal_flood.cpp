// The terminal taking a flood: 10 MB of text lines from the far end of a
// socat serial line, with capture on, headless and with the presenter on a
// pseudo-terminal; and picocom, a plain serial terminal that writes every
// byte to its screen, logging the same flood, side by side. Each run ends
// when the whole flood is in the capture file (picocom's log file).
#include "dialer/dialer.hpp"
#include "host/headless.hpp"
#include "port/tty_port.hpp"
#include "pty_terminal.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"
#include "support/pty_peer.hpp"

#include <benchmark/benchmark.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t flood_bytes = 10 * 1000 * 1000;

// About 10 MB of 80-character lines ending in CR LF.
const std::string& flood() {
    static const std::string text = [] {
        std::string t;
        t.reserve(flood_bytes + 100);
        char line[96];
        for (int i = 0; t.size() < flood_bytes; ++i) {
            std::snprintf(line, sizeof line,
                          "%07d the quick brown fox jumps over the lazy dog "
                          "and on through the text ....\r\n",
                          i);
            t += line;
        }
        return t;
    }();
    return text;
}

long file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Writes the flood into the peer as fast as the line takes it; what the line
// has not taken in two minutes is given up.
void feed(int fd, const std::string& bytes) {
    testing_pty::write_all(fd, bytes, 120000);
}

// Waits until the file has reached the size; false after a minute.
bool wait_for_size(const std::string& path, long size) {
    return testing_pty::wait_until([&] { return file_size(path) >= size; }, 60000);
}

// The terminal loop in this process; with_screen puts the presenter on a
// pseudo-terminal of 80x25, otherwise the screen is headless.
void run_norvdial(benchmark::State& state, bool with_screen) {
    testing_pty::PtyPeer line;
    if (!line.start("benchflood")) {
        state.SkipWithError("socat did not start");
        return;
    }
    port::set_com_path(1, line.port_path.c_str());
    std::unique_ptr<bench::PtyTerminal> screen;
    if (with_screen)
        screen = std::make_unique<bench::PtyTerminal>();
    else
        host::headless_start();
    serial::serial_reset();
    dialer::reset_dialer();
    screen::reset_toolkit(dialer::toolkit_profile());
    dialer::console_reset();
    if (serial::serial_open(1, 0) != serial::open_ok) {
        state.SkipWithError("port did not open");
        return;
    }
    serial::serial_set_line(1, serial::LineSetting{57600, serial::format_none_8});
    dialer::draw_dialer_screen();
    dialer::use_command_window();

    // Capture on, as F6 leaves it, into a fresh diary.
    std::string diary = line.dir + "/DIARY.LOG";
    dialer::DialerState& d = dialer::dialer_state();
    d.capture_file = dos::dos_open(diary.c_str(), dos::OpenMode::append, dos::Translation::text);
    d.capture_open = d.capture_on = 1;
    // Each CR LF is stored as CR CR LF.
    long lines = static_cast<long>(std::count(flood().begin(), flood().end(), '\n'));
    long expected = static_cast<long>(flood().size()) + lines;

    for (auto _ : state) {
        long screen_before = screen ? screen->bytes.load() : 0;
        auto start = std::chrono::steady_clock::now();
        std::atomic<bool> complete{false};
        std::thread feeder([&] {
            feed(line.peer_fd, flood());
            complete = wait_for_size(diary, expected);
            // The line goes dead: the terminal comes back by itself.
            line.kill_socat();
        });
        d.dialer_mode = serial::DialerMode::terminal;
        dialer::terminal_mode();
        feeder.join();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!complete) {
            state.SkipWithError("the flood did not reach the capture file");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["bytes_per_second"] = static_cast<double>(flood().size()) / seconds;
        if (screen)
            state.counters["screen_bytes"] = static_cast<double>(screen->settle() - screen_before);
    }
    dialer::close_capture();
    serial::serial_reset();
}

void BM_NorvdialTerminalFloodHeadless(benchmark::State& state) {
    run_norvdial(state, false);
}
BENCHMARK(BM_NorvdialTerminalFloodHeadless)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NorvdialTerminalFloodOnScreen(benchmark::State& state) {
    run_norvdial(state, true);
}
BENCHMARK(BM_NorvdialTerminalFloodOnScreen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// picocom on a pseudo-terminal of its own, logging the flood to a file.
void BM_PicocomFloodOnScreen(benchmark::State& state) {
    if (::access("/usr/bin/picocom", X_OK) != 0) {
        state.SkipWithError("picocom is not installed");
        return;
    }
    testing_pty::PtyPeer line;
    if (!line.start("benchpicocom")) {
        state.SkipWithError("socat did not start");
        return;
    }
    std::string log = line.dir + "/picocom.log";
    for (auto _ : state) {
        int master = -1;
        winsize size{25, 80, 0, 0};
        pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            ::setenv("TERM", "xterm", 1);
            ::execl("/usr/bin/picocom", "picocom", "-q", "-b", "57600", "--logfile", log.c_str(),
                    line.port_path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::atomic<long> screen_bytes{0};
        std::atomic<bool> stop{false};
        std::thread drain([&] {
            char buffer[65536];
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                screen_bytes += n;
            }
        });
        // picocom is ready once it has created its log file.
        if (!wait_for_size(log, 0)) {
            state.SkipWithError("picocom did not start");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        feed(line.peer_fd, flood());
        bool complete = wait_for_size(log, static_cast<long>(flood().size()));
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
        stop = true;
        drain.join();
        ::close(master);
        if (!complete) {
            state.SkipWithError("the flood did not reach picocom's log");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["bytes_per_second"] = static_cast<double>(flood().size()) / seconds;
        state.counters["screen_bytes"] = static_cast<double>(screen_bytes.load());
    }
}
BENCHMARK(BM_PicocomFloodOnScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
