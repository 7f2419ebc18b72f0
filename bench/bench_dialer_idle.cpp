// CPU used while the dialer waits: serial_read_timed on a silent line, and
// the norvdial program sitting in its command menu. Both must sleep in the
// kernel, not poll: the figure reported is the share of one core used. And
// what the driver and the dialer spend when the port vanishes under them:
// they must fail at once, not spin.
#include "dialer/dialer.hpp"
#include "host/headless.hpp"
#include "idle_read.hpp"
#include "norvdial_pty.hpp"
#include "port/tty_port.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"
#include "support/pty_peer.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// User and system time of another process, from /proc/PID/stat.
double process_cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close_paren = text.rfind(')');
    if (close_paren == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close_paren + 2));
    std::string field;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stoul(field);
        if (i == 15) {
            stime = std::stoul(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

constexpr int idle_seconds = 10;

void BM_ReadTimedOnSilentLine(benchmark::State& state) {
    testing_pty::PtyPeer peer;
    if (!peer.start("benchidle")) {
        state.SkipWithError("socat did not start");
        return;
    }
    port::set_com_path(1, peer.port_path.c_str());
    bench_idle::measure_idle_on_com1(state, idle_seconds);
}
BENCHMARK(BM_ReadTimedOnSilentLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Times the steps (wall and CPU) into the benchmark's counters.
template <typename Steps> void measure(benchmark::State& state, Steps steps) {
    double cpu_before = testing_pty::own_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    steps();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = testing_pty::own_cpu_seconds() - cpu_before;
    state.SetIterationTime(wall);
    state.counters["cpu_ms"] = cpu * 1000.0;
    state.counters["wall_ms"] = wall * 1000.0;
}

// COM1 open on a socat line whose socat is then killed.
bool open_vanishing_port(benchmark::State& state, testing_pty::PtyPeer& peer) {
    if (!peer.start("benchgone")) {
        state.SkipWithError("socat did not start");
        return false;
    }
    port::set_com_path(1, peer.port_path.c_str());
    serial::serial_reset();
    if (serial::serial_open(1, 0) != serial::open_ok) {
        state.SkipWithError("port did not open");
        return false;
    }
    peer.kill_socat();
    return true;
}

// A long read, a write and a wait on a port that has gone.
void BM_DriverCallsOnVanishedPort(benchmark::State& state) {
    for (auto _ : state) {
        testing_pty::PtyPeer peer;
        if (!open_vanishing_port(state, peer))
            return;
        measure(state, [] {
            unsigned char buffer[4];
            int count = 4;
            serial::serial_read_timed(&count, buffer, 30000);
            serial::serial_write("ATZ\r", 4);
            serial::serial_wait_key_or_data(200);
        });
        serial::serial_reset();
    }
}
BENCHMARK(BM_DriverCallsOnVanishedPort)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The dialer dialing, hanging up, answering and leaving on a port that has
// gone, on the headless screen.
void BM_DialerStepsOnVanishedPort(benchmark::State& state) {
    std::string work = testing_pty::make_temp_dir("benchgonework");
    if (work.empty() || ::chdir(work.c_str()) != 0) {
        state.SkipWithError("no working folder");
        return;
    }
    for (auto _ : state) {
        testing_pty::PtyPeer peer;
        host::headless_start();
        dialer::reset_dialer();
        screen::reset_toolkit(dialer::toolkit_profile());
        dialer::console_reset();
        if (!open_vanishing_port(state, peer))
            break;
        dialer::draw_dialer_screen();
        dialer::use_command_window();
        host::headless_push({host::keys::ch('d'), host::keys::Enter, host::keys::ch('h'),
                             host::keys::ch('a'), host::keys::Esc});
        measure(state, [] {
            dialer::command_menu();
            dialer::shut_down_dialer();
        });
        serial::serial_reset();
    }
    if (::chdir("/") == 0)
        std::system(("rm -rf '" + work + "'").c_str());
}
BENCHMARK(BM_DialerStepsOnVanishedPort)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// norvdial on a pseudo-terminal of its own, COM1 on a silent socat line,
// left alone after the keys (none: in its command menu).
void run_idle(benchmark::State& state, const std::string& keys,
              const std::vector<std::string>& args = {}) {
    if (bench::norvdial_path().empty()) {
        state.SkipWithError("norvdial is not built");
        return;
    }
    testing_pty::PtyPeer peer;
    if (!peer.start("benchdial")) {
        state.SkipWithError("socat did not start");
        return;
    }
    for (auto _ : state) {
        // Ended with SIGTERM when the iteration is over.
        bench::NorvdialPty program;
        if (!program.start(peer.dir, {"NORVDIAL_COM1=" + peer.port_path}, args))
            break;
        int master = program.master;
        pid_t child = program.child;
        // Let it draw its screen, answer the terminal's output meanwhile.
        auto drain = [&](int ms) {
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            char buffer[4096];
            while (std::chrono::steady_clock::now() < until) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::read(master, buffer, sizeof buffer) <= 0)
                    break;
            }
        };
        drain(1500);
        if (!keys.empty()) {
            if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
                break;
            drain(1000);
        }
        double cpu_before = process_cpu_seconds(child);
        auto start = std::chrono::steady_clock::now();
        drain(idle_seconds * 1000);
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        double cpu = process_cpu_seconds(child) - cpu_before;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
        state.counters["cpu_ms"] = cpu * 1000.0;
        if (::write(master, "\x1b", 1) != 1) // Esc leaves the command menu
            break;
        drain(1000);
    }
}
void BM_NorvdialIdleInCommandMenu(benchmark::State& state) {
    run_idle(state, "");
}
BENCHMARK(BM_NorvdialIdleInCommandMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// In the terminal, which sleeps until a key or the line's next bytes; and
// the same in the UTF-8 ANSI emulation.
void BM_NorvdialIdleInTerminal(benchmark::State& state) {
    run_idle(state, "t");
}
BENCHMARK(BM_NorvdialIdleInTerminal)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_NorvdialIdleInAnsiTerminal(benchmark::State& state) {
    run_idle(state, "t", {"-TU"});
}
BENCHMARK(BM_NorvdialIdleInAnsiTerminal)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
