// ZModem over a pseudo-terminal and through the built-in network modem:
// 20 MB sent to lrzsz's rz and received from its sz, beside the lrzsz pair
// (sz to rz) on the same kind of line, and the XModem of F3 and F4 on it
// (its rate, over a 2 MB file). Reported: each kind's median time and its
// ratio to the pair; the rates against XModem's; and the growth of the
// process's peak memory from a 2 MB to a 20 MB transfer, which stays flat
// when nothing grows with the file. lrzsz talks to the line through socat,
// as in the tests.
#include "interleave.hpp"
#include "net_modem_call.hpp"
#include "port/tty_port.hpp"
#include "serial/file_transfers.hpp"
#include "serial/serial_port.hpp"
#include "serial/xmodem.hpp"
#include "support/net_modem_peer.hpp"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

using testing_pty::LrzszPeer;

constexpr std::size_t big_size = 20 * 1000 * 1000;
constexpr std::size_t small_size = 2 * 1000 * 1000;
constexpr int rounds = 3;
// Loopback TCP runs are short and vary more from run to run.
constexpr int tcp_rounds = 7;

// The file is written and compared a megabyte at a time, so that the
// benchmark's own memory does not grow with it.
constexpr std::size_t piece = 1 << 20;

void write_random(const std::string& path, std::size_t size) {
    std::mt19937 random(7);
    std::ofstream out(path, std::ios::binary);
    std::string data(piece, '\0');
    for (std::size_t done = 0; done < size; done += piece) {
        for (char& c : data)
            c = static_cast<char>(random());
        out.write(data.data(), static_cast<std::streamsize>(std::min(piece, size - done)));
    }
}

// The first size bytes of both files are the same, and a has no more.
bool same_start(const std::string& a, const std::string& b, std::size_t size, bool exact) {
    std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
    std::string pa(piece, '\0'), pb(piece, '\0');
    for (std::size_t done = 0; done < size; done += piece) {
        auto n = static_cast<std::streamsize>(std::min(piece, size - done));
        if (!in_a.read(pa.data(), n) || !in_b.read(pb.data(), n) ||
            pa.compare(0, static_cast<std::size_t>(n), pb, 0, static_cast<std::size_t>(n)) != 0)
            return false;
    }
    return !exact || in_a.peek() == std::ifstream::traits_type::eof();
}

// A scratch folder: the file here and in far/, and downloads/ for what
// arrives.
struct Scratch {
    std::string dir = testing_pty::make_temp_dir("benchzm");
    std::size_t size;
    explicit Scratch(std::size_t bytes) : size(bytes) {
        ::mkdir((dir + "/far").c_str(), 0700);
        ::mkdir((dir + "/downloads").c_str(), 0700);
        write_random(dir + "/DATA.BIN", size);
        write_random(dir + "/far/DATA.BIN", size);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    // The file arrived whole (exact), or whole and then filled (XModem).
    bool arrived(const std::string& path, bool exact = true) const {
        return same_start(path, dir + "/DATA.BIN", size, exact);
    }
};

// Two joined pseudo-terminals, a and b.
struct Line : Scratch {
    pid_t socat = -1;
    explicit Line(std::size_t size) : Scratch(size) {
        socat = testing_pty::spawn_program(
            {"socat", "pty,raw,echo=0,link=" + dir + "/a", "pty,raw,echo=0,link=" + dir + "/b"},
            dir);
        testing_pty::wait_until([&] {
            return testing_pty::path_exists(dir + "/a") && testing_pty::path_exists(dir + "/b");
        });
    }
    ~Line() {
        ::kill(socat, SIGTERM);
        ::waitpid(socat, nullptr, 0);
    }
};

serial::DialerMode mode = serial::DialerMode::command_menu;
std::string downloads;
std::string answer;
void quiet_print(const char*) {}
int give_name(char* buffer, int maximum) {
    std::snprintf(buffer, static_cast<std::size_t>(maximum) + 1, "%s", answer.c_str());
    return static_cast<int>(answer.size());
}
int no_key() {
    return 0;
}
serial::TransferCaller caller() {
    serial::TransferCaller c{quiet_print, give_name, no_key, no_key, &mode, 1};
    c.download_folder = downloads.c_str();
    return c;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool open_com1(const std::string& path) {
    port::set_com_path(1, path);
    serial::serial_reset();
    serial::xmodem_reset();
    serial::serial_set_line(1, serial::LineSetting{57600, serial::format_none_8});
    return serial::serial_open(1, 0) == serial::open_ok;
}

// The lrzsz pair on a pseudo-terminal: seconds from starting rz to both
// ending, or -1 when the file did not arrive whole.
double lrzsz_pair(std::size_t size) {
    Line line(size);
    LrzszPeer sz, rz;
    auto start = std::chrono::steady_clock::now();
    if (!rz.start({"rz"}, line.dir + "/b", line.dir + "/downloads") ||
        !sz.start({"sz DATA.BIN"}, line.dir + "/a", line.dir))
        return -1;
    rz.wait_exit();
    sz.wait_exit();
    double seconds = seconds_since(start);
    return line.arrived(line.dir + "/downloads/DATA.BIN") ? seconds : -1;
}

// The lrzsz pair over loopback TCP, the line the network modem's calls
// travel: rz behind a listening socat, sz behind one that calls it.
double lrzsz_tcp_pair(std::size_t size) {
    Scratch scratch(size);
    testing_net::SocatSystem receiver, sender;
    auto start = std::chrono::steady_clock::now();
    if (!receiver.start("rz", scratch.dir + "/downloads") ||
        !sender.call(receiver.port, "sz DATA.BIN", scratch.dir))
        return -1;
    bool ended = sender.wait_end(120000) && receiver.wait_end(120000);
    double seconds = seconds_since(start);
    return ended && scratch.arrived(scratch.dir + "/downloads/DATA.BIN") ? seconds : -1;
}

// The program's ZModem on a pseudo-terminal against rz (sending) or sz
// (receiving).
double program_on_pty(std::size_t size, bool sending) {
    Line line(size);
    if (!open_com1(line.dir + "/a"))
        return -1;
    downloads = line.dir + "/downloads";
    LrzszPeer peer;
    auto start = std::chrono::steady_clock::now();
    if (sending) {
        ::unlink((line.dir + "/far/DATA.BIN").c_str());
        peer.start({"rz"}, line.dir + "/b", line.dir + "/far");
        mode = serial::DialerMode::batch_send;
        serial::batch_send(caller(), serial::BatchProtocol::zmodem, {line.dir + "/DATA.BIN"});
    } else {
        peer.start({"sz DATA.BIN"}, line.dir + "/b", line.dir + "/far");
        mode = serial::DialerMode::zmodem_receive;
        serial::zmodem_receive(caller());
    }
    peer.wait_exit();
    double seconds = seconds_since(start);
    serial::serial_reset();
    std::string got = sending ? line.dir + "/far/DATA.BIN" : line.dir + "/downloads/DATA.BIN";
    return line.arrived(got) ? seconds : -1;
}

// The XModem of F3 (to rx) or F4 (from sx) on a pseudo-terminal.
double xmodem_on_pty(std::size_t size, bool sending) {
    Line line(size);
    if (!open_com1(line.dir + "/a") || ::chdir(line.dir.c_str()) != 0)
        return -1;
    LrzszPeer peer;
    auto start = std::chrono::steady_clock::now();
    if (sending) {
        peer.start({"rx -c OUT.BIN"}, line.dir + "/b", line.dir + "/far");
        answer = "DATA.BIN";
        mode = serial::DialerMode::xmodem_send;
        serial::xmodem_send(caller());
    } else {
        peer.start({"sx DATA.BIN"}, line.dir + "/b", line.dir + "/far");
        testing_pty::wait_until(
            [&] {
                return testing_pty::read_whole(peer.log).find("receive command now") !=
                       std::string::npos;
            },
            10000);
        start = std::chrono::steady_clock::now();
        answer = "GOT.BIN";
        mode = serial::DialerMode::xmodem_receive;
        serial::xmodem_receive(caller());
    }
    peer.wait_exit(600000);
    double seconds = seconds_since(start);
    serial::serial_reset();
    if (::chdir("/") != 0)
        return -1;
    // XModem fills the last block.
    return line.arrived(sending ? line.dir + "/far/OUT.BIN" : line.dir + "/GOT.BIN", false)
               ? seconds
               : -1;
}

// The program's ZModem through the built-in modem, the far side's rz or sz
// reached over loopback TCP.
double program_through_net_modem(std::size_t size, bool sending) {
    Scratch scratch(size);
    testing_net::SocatSystem far_side;
    std::string far = scratch.dir + "/far";
    if (sending)
        ::unlink((far + "/DATA.BIN").c_str());
    if (!far_side.start(sending ? "rz" : "sz DATA.BIN", far) ||
        !bench::call_far_side(scratch.dir, far_side)) {
        serial::serial_reset();
        return -1;
    }
    downloads = scratch.dir + "/downloads";
    auto start = std::chrono::steady_clock::now();
    if (sending) {
        mode = serial::DialerMode::batch_send;
        serial::batch_send(caller(), serial::BatchProtocol::zmodem, {scratch.dir + "/DATA.BIN"});
    } else {
        mode = serial::DialerMode::zmodem_receive;
        serial::zmodem_receive(caller());
    }
    bool ended = far_side.wait_end(120000);
    double seconds = seconds_since(start);
    serial::serial_reset();
    std::string got = sending ? far + "/DATA.BIN" : scratch.dir + "/downloads/DATA.BIN";
    return ended && scratch.arrived(got) ? seconds : -1;
}

long peak_rss_kb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ZmodemOnPtyVsLrzszPair(benchmark::State& state) {
    bench::interleave(state,
                      {{"pair", [] { return lrzsz_pair(big_size); }},
                       {"send", [] { return program_on_pty(big_size, true); }},
                       {"receive", [] { return program_on_pty(big_size, false); }}},
                      rounds);
}

// Against the pair over TCP, the same kind of line as the modem's calls;
// the pair on a pseudo-terminal beside it.
void ZmodemThroughNetModemVsLrzszPair(benchmark::State& state) {
    bench::interleave(state,
                      {{"tcp_pair", [] { return lrzsz_tcp_pair(big_size); }},
                       {"pty_pair", [] { return lrzsz_pair(big_size); }},
                       {"send", [] { return program_through_net_modem(big_size, true); }},
                       {"receive", [] { return program_through_net_modem(big_size, false); }}},
                      tcp_rounds);
}

// Rates in bytes a second: ZModem's over 20 MB against XModem's over 2 MB,
// each way, on a pseudo-terminal.
void ZmodemVsXmodemRate(benchmark::State& state) {
    for (auto _ : state) {
        double z_send = program_on_pty(big_size, true);
        double z_receive = program_on_pty(big_size, false);
        double x_send = xmodem_on_pty(small_size, true);
        double x_receive = xmodem_on_pty(small_size, false);
        if (z_send < 0 || z_receive < 0 || x_send < 0 || x_receive < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        state.counters["zmodem_send_MBps"] = big_size / z_send / 1e6;
        state.counters["zmodem_receive_MBps"] = big_size / z_receive / 1e6;
        state.counters["xmodem_send_MBps"] = small_size / x_send / 1e6;
        state.counters["xmodem_receive_MBps"] = small_size / x_receive / 1e6;
        state.counters["send_vs_xmodem"] = (big_size / z_send) / (small_size / x_send);
        state.counters["receive_vs_xmodem"] = (big_size / z_receive) / (small_size / x_receive);
    }
}

// Peak memory after 2 MB each way, then after 20 MB each way.
void ZmodemMemoryInTheFilesSize(benchmark::State& state) {
    for (auto _ : state) {
        if (program_on_pty(small_size, true) < 0 || program_on_pty(small_size, false) < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        long after_small = peak_rss_kb();
        if (program_on_pty(big_size, true) < 0 || program_on_pty(big_size, false) < 0) {
            state.SkipWithError("a transfer failed");
            return;
        }
        state.counters["peak_rss_kb_2MB"] = static_cast<double>(after_small);
        state.counters["peak_rss_growth_kb_to_20MB"] =
            static_cast<double>(peak_rss_kb() - after_small);
    }
}

} // namespace

BENCHMARK(ZmodemOnPtyVsLrzszPair)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZmodemThroughNetModemVsLrzszPair)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZmodemVsXmodemRate)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ZmodemMemoryInTheFilesSize)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
