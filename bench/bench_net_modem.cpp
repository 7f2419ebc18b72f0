// The built-in network modem against a pseudo-terminal: a 10 MB flood read
// the way the terminal reads it (serial_read_timed, 100 bytes at a time),
// and shown by norvdial's terminal, from a loopback system over telnet and
// raw TCP and straight from a pseudo-terminal; and the CPU the modem uses
// while a call is held idle and while it listens.
#include "idle_read.hpp"
#include "interleave.hpp"
#include "norvdial_pty.hpp"
#include "port/tty_port.hpp"
#include "serial/serial_port.hpp"
#include "support/net_modem_peer.hpp"
#include "support/pty_peer.hpp"

#include <benchmark/benchmark.h>

#include <pty.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t flood_bytes = 10 * 1024 * 1024;

// Lines of text, as a flood of a real system would show, then a mark that
// the terminal's capture file shows when all has been shown.
std::string flood_text() {
    std::string text;
    text.reserve(flood_bytes + 64);
    for (long line = 0; text.size() < flood_bytes; ++line)
        text += "line " + std::to_string(line) + " of the flood, the quick brown fox jumps\r\n";
    text.resize(flood_bytes);
    return text + "\r\n%END%OF%FLOOD%\r\n";
}

// Writes all of text into a descriptor; stops when it takes no more.
void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads until count bytes have come; false when the line stays silent for
// a second first.
bool drain(std::size_t count) {
    std::size_t got = 0;
    unsigned char buffer[100];
    int silent_ms = 0;
    while (got < count && silent_ms < 1000) {
        int n = static_cast<int>(std::min(sizeof buffer, count - got));
        if (serial::serial_read_timed(&n, buffer, 10) != 0 && n == 0)
            silent_ms += 10;
        else
            silent_ms = 0;
        got += static_cast<std::size_t>(n);
    }
    return got >= count;
}

// Opens COM1 on the built-in modem and dials the system (telnet or raw
// from a phone book in a scratch folder); waits for CONNECT.
bool dial_system(const testing_net::LoopbackSystem& system, const std::string& dir) {
    std::string book = dir + "/phonebook";
    std::ofstream(book) << "555-0100 " << system.address() << (system.telnet ? "\n" : " raw\n");
    testing_net::com1_on_net_modem({book, "", ""});
    serial::serial_reset();
    if (serial::serial_open(1, 0) != serial::open_ok)
        return false;
    const char dial[] = "ATDT555-0100\r";
    serial::serial_write(dial, sizeof dial - 1);
    // The echo and CONNECT.
    return drain(sizeof dial - 1 + 11);
}

// One flood through the built-in modem: seconds from CONNECT to the last
// byte read, or a negative count when the call or the flood failed.
double flood_through_modem(const std::string& dir, bool telnet) {
    testing_net::LoopbackSystem system;
    system.banner = flood_text();
    if (!system.start(telnet) || !dial_system(system, dir))
        return -1;
    auto start = std::chrono::steady_clock::now();
    bool arrived = drain(flood_bytes);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    serial::serial_reset();
    return arrived ? seconds : -1;
}

// One flood written into a pseudo-terminal that is COM1: the same text,
// made before the clock starts, as the systems send.
double flood_from_pseudo_terminal(const std::string& text) {
    int master = -1, slave = -1;
    char name[128];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return -1;
    port::set_com_path(1, name);
    serial::serial_reset();
    double seconds = -1;
    if (serial::serial_open(1, 0) == serial::open_ok) {
        std::thread writer([master, &text] { write_all(master, text); });
        auto start = std::chrono::steady_clock::now();
        bool arrived = drain(flood_bytes);
        auto end = std::chrono::steady_clock::now();
        writer.join();
        if (arrived)
            seconds = std::chrono::duration<double>(end - start).count();
    }
    serial::serial_reset();
    ::close(slave);
    ::close(master);
    return seconds;
}

constexpr int flood_rounds = 9;

// The flood as the serial driver reads it: from a pseudo-terminal, through
// the modem over telnet and over raw TCP.
void BM_FloodNetModemVsPseudoTerminal(benchmark::State& state) {
    std::string dir = testing_pty::make_temp_dir("benchnet");
    std::string text = flood_text();
    bench::interleave(state,
                      {{"pty", [&] { return flood_from_pseudo_terminal(text); }},
                       {"telnet", [&] { return flood_through_modem(dir, true); }},
                       {"raw", [&] { return flood_through_modem(dir, false); }}},
                      flood_rounds);
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_FloodNetModemVsPseudoTerminal)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int flood_timeout_ms = 120000;
const char f7_key[] = "\x1b[18~";

// norvdial's terminal showing the flood through the built-in modem over
// telnet, the business number dialed with F7: from the system's answer to
// the mark in the capture file.
double terminal_flood_through_modem(const std::string& dir) {
    std::remove((dir + "/DIARY.LOG").c_str());
    auto system_owner = std::make_unique<testing_net::LoopbackSystem>();
    auto program_owner = std::make_unique<bench::NorvdialPty>();
    testing_net::LoopbackSystem& system = *system_owner;
    bench::NorvdialPty& program = *program_owner;
    system.banner = flood_text();
    std::string book = dir + "/phonebook";
    if (!system.start(true) || !(std::ofstream(book) << "555-0100 " << system.address() << "\n") ||
        !program.start(dir, {"NORVDIAL_COM1=net", "NORVDIAL_PHONEBOOK=" + book}, {"-B555-0100"}) ||
        !program.enter_terminal())
        return -1;
    program.type(f7_key);
    if (!program.wait_for("Dial Functions", 10000))
        return -1;
    program.type("\r");
    bool shown = program.captured(dir, "%END%OF%FLOOD%", flood_timeout_ms);
    // Timed from the system's answer, as the other from the first byte
    // written: what is measured is the flood alone.
    auto answered = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(system.answered_at.load()));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - answered).count();
    return shown ? seconds : -1;
}

// The same flood written into a pseudo-terminal that is norvdial's COM1.
double terminal_flood_from_pseudo_terminal(const std::string& dir, const std::string& text) {
    std::remove((dir + "/DIARY.LOG").c_str());
    int master = -1, slave = -1;
    char name[128];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return -1;
    double seconds = -1;
    auto program = std::make_unique<bench::NorvdialPty>();
    if (program->start(dir, {std::string("NORVDIAL_COM1=") + name}) && program->enter_terminal()) {
        auto start = std::chrono::steady_clock::now();
        std::thread writer([&] { write_all(master, text); });
        if (program->captured(dir, "%END%OF%FLOOD%", flood_timeout_ms))
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        program.reset();
        ::close(master); // a writer still stuck gives up
        master = -1;
        writer.join();
    }
    program.reset();
    if (master >= 0)
        ::close(master);
    ::close(slave);
    return seconds;
}

constexpr int terminal_rounds = 7;

void BM_TerminalFloodNetModemVsPseudoTerminal(benchmark::State& state) {
    std::string dir = testing_pty::make_temp_dir("benchterm");
    std::string text = flood_text();
    bench::interleave(state,
                      {{"pty", [&] { return terminal_flood_from_pseudo_terminal(dir, text); }},
                       {"telnet", [&] { return terminal_flood_through_modem(dir); }}},
                      terminal_rounds);
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_TerminalFloodNetModemVsPseudoTerminal)->Iterations(1)->Unit(benchmark::kMillisecond);

constexpr int idle_seconds = 5;

void BM_NetModemIdleOnline(benchmark::State& state) {
    std::string dir = testing_pty::make_temp_dir("benchnet");
    testing_net::LoopbackSystem system;
    system.banner.clear();
    if (!system.start(true) || !dial_system(system, dir)) {
        state.SkipWithError("no call");
        return;
    }
    bench_idle::measure_idle_read(state, idle_seconds);
    serial::serial_reset();
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_NetModemIdleOnline)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_NetModemIdleListening(benchmark::State& state) {
    int number = 0;
    ::close(testing_net::listen_loopback(&number, 1));
    testing_net::com1_on_net_modem({"", std::to_string(number), ""});
    bench_idle::measure_idle_on_com1(state, idle_seconds);
    port::port_reset();
}
BENCHMARK(BM_NetModemIdleListening)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
