// XModem over a pseudo-terminal: a 2 MB file sent to lrzsz's rx and
// received from its sx, and the lrzsz pair (sx to rx) on the same kind of
// line as the yardstick. lrzsz talks to the line through socat, as in the
// tests. Reported: seconds per transfer, and the process's peak memory.
// Then the same transfers through the built-in network modem, to rx and
// from sx reached over loopback TCP, against the pair on a pseudo-terminal.
#include "interleave.hpp"
#include "net_modem_call.hpp"
#include "port/tty_port.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "support/net_modem_peer.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using testing_pty::LrzszPeer;

constexpr std::size_t file_size = 2 * 1024 * 1024;

void reap(pid_t pid) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// A scratch folder with the file to send, near and far (in far/).
struct Scratch {
    std::string dir = testing_pty::make_temp_dir("benchxm");
    Scratch() {
        std::mt19937 random(1);
        std::string data(file_size, '\0');
        for (char& c : data)
            c = static_cast<char>(random());
        std::ofstream(dir + "/DATA.BIN", std::ios::binary) << data;
        ::mkdir((dir + "/far").c_str(), 0700);
        std::ofstream(dir + "/far/DATA.BIN", std::ios::binary) << data;
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
};

// Two joined pseudo-terminals in a scratch folder.
struct Line : Scratch {
    pid_t socat = -1;
    Line() {
        socat = testing_pty::spawn_program(
            {"socat", "pty,raw,echo=0,link=" + dir + "/a", "pty,raw,echo=0,link=" + dir + "/b"},
            dir);
        testing_pty::wait_until([&] {
            return testing_pty::path_exists(dir + "/a") && testing_pty::path_exists(dir + "/b");
        });
    }
    ~Line() { reap(socat); }
    // lrzsz on the far end, joined to b, in the far folder.
    bool peer(LrzszPeer& lrzsz, const std::string& command) const {
        return lrzsz.start({command}, dir + "/b", dir + "/far");
    }
};

// Waits until sx, started with its log in the peer, is ready for the
// receiver's start request.
bool sx_ready(const LrzszPeer& sx) {
    return testing_pty::wait_until(
        [&] {
            return testing_pty::read_whole(sx.log).find("receive command now") != std::string::npos;
        },
        10000);
}

serial::DialerMode mode = serial::DialerMode::command_menu;
std::string answer;
std::function<void()> on_awaiting;
void quiet_print(const char* text) {
    if (on_awaiting && std::string(text).find("Awaiting") != std::string::npos) {
        auto start = std::move(on_awaiting);
        on_awaiting = nullptr;
        start();
    }
}
int give_name(char* buffer, int maximum) {
    std::snprintf(buffer, static_cast<std::size_t>(maximum) + 1, "%s", answer.c_str());
    return static_cast<int>(answer.size());
}
int no_key() {
    return 0;
}
const serial::XmodemCaller caller{quiet_print, give_name, no_key, no_key, &mode, 1};

void peak_memory(benchmark::State& state) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = static_cast<double>(usage.ru_maxrss);
}

void open_port(const Line& line) {
    port::set_com_path(1, (line.dir + "/a").c_str());
    serial::serial_reset();
    serial::xmodem_reset();
    serial::serial_set_line(1, serial::LineSetting{57600, serial::format_none_8});
    serial::serial_open(1, 0);
}

// One transfer of the program per iteration: the name it is given, the
// peer started by start_peer (at once, or once the sender awaits its start),
// the transfer itself and the peer's exit are timed.
void time_transfer(benchmark::State& state, const char* name, serial::DialerMode transfer_mode,
                   int (*transfer)(const serial::XmodemCaller&),
                   std::function<void(const Line&, LrzszPeer&)> start_peer, bool when_awaited) {
    for (auto _ : state) {
        state.PauseTiming();
        Line line;
        open_port(line);
        if (::chdir(line.dir.c_str()) != 0)
            state.SkipWithError("no folder");
        answer = name;
        LrzszPeer peer;
        if (when_awaited)
            on_awaiting = [&] { start_peer(line, peer); };
        else
            start_peer(line, peer);
        state.ResumeTiming();
        mode = transfer_mode;
        transfer(caller);
        peer.wait_exit();
        state.PauseTiming();
        serial::serial_reset();
        if (::chdir("/") != 0)
            state.SkipWithError("no folder");
        state.ResumeTiming();
    }
    peak_memory(state);
}

void SendToRx(benchmark::State& state) {
    time_transfer(
        state, "DATA.BIN", serial::DialerMode::xmodem_send, serial::xmodem_send,
        [](const Line& line, LrzszPeer& rx) { line.peer(rx, "rx -c OUT.BIN"); }, true);
}

void ReceiveFromSx(benchmark::State& state) {
    time_transfer(
        state, "GOT.BIN", serial::DialerMode::xmodem_receive, serial::xmodem_receive,
        [](const Line& line, LrzszPeer& sx) {
            if (line.peer(sx, "sx DATA.BIN"))
                sx_ready(sx);
        },
        false);
}

// One lrzsz pair transfer on a pseudo-terminal: seconds from starting rx
// to both ending, or -1 when the file did not arrive whole.
double pair_on_pseudo_terminal() {
    Line line;
    LrzszPeer sx, rx;
    if (!sx.start({"sx DATA.BIN"}, line.dir + "/a", line.dir + "/far") || !sx_ready(sx))
        return -1;
    auto start = std::chrono::steady_clock::now();
    rx.start({"rx -c OUT.BIN"}, line.dir + "/b", line.dir);
    rx.wait_exit();
    sx.wait_exit();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return testing_pty::read_whole(line.dir + "/OUT.BIN") ==
                   testing_pty::read_whole(line.dir + "/DATA.BIN")
               ? seconds
               : -1;
}

void LrzszPairSxToRx(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = pair_on_pseudo_terminal();
        if (seconds < 0) {
            state.SkipWithError("the file did not arrive whole");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// One transfer of the program through the built-in modem: the far side
// runs command (the receiver when far_receives), the program runs transfer
// in transfer_mode on the name given; seconds from the transfer's start to
// the far side's end, or -1 when the file did not arrive whole.
double through_net_modem(const std::string& command, bool far_receives, const char* name,
                         serial::DialerMode transfer_mode,
                         int (*transfer)(const serial::XmodemCaller&)) {
    Scratch line;
    testing_net::SocatSystem far_side;
    std::string far = line.dir + "/far";
    if (!far_side.start(command, far) || !bench::call_far_side(line.dir, far_side) ||
        ::chdir(line.dir.c_str()) != 0) {
        serial::serial_reset();
        return -1;
    }
    serial::xmodem_reset();
    answer = name;
    mode = transfer_mode;
    auto start = std::chrono::steady_clock::now();
    transfer(caller);
    bool ended = far_side.wait_end(60000);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    serial::serial_reset();
    if (::chdir("/") != 0 || !ended)
        return -1;
    std::string sent =
        testing_pty::read_whole(far_receives ? line.dir + "/DATA.BIN" : far + "/DATA.BIN");
    std::string got =
        testing_pty::read_whole(far_receives ? far + "/OUT.BIN" : line.dir + "/" + name);
    return got == sent ? seconds : -1;
}

constexpr int modem_rounds = 3;

void XmodemThroughNetModemVsLrzszPair(benchmark::State& state) {
    bench::interleave(
        state,
        {{"pair", [] { return pair_on_pseudo_terminal(); }},
         {"send",
          [] {
              return through_net_modem("rx -c OUT.BIN", true, "DATA.BIN",
                                       serial::DialerMode::xmodem_send, serial::xmodem_send);
          }},
         {"receive",
          [] {
              return through_net_modem("sx DATA.BIN", false, "GOT.BIN",
                                       serial::DialerMode::xmodem_receive, serial::xmodem_receive);
          }}},
        modem_rounds);
}

} // namespace

BENCHMARK(SendToRx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ReceiveFromSx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(LrzszPairSxToRx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(XmodemThroughNetModemVsLrzszPair)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
