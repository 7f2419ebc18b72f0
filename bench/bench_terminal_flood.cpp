// The terminal taking a flood: 10 MB of text lines from the far end of a
// socat serial line, with capture on, headless and with the presenter on a
// pseudo-terminal; picocom, a plain serial terminal that writes every byte
// to its screen, logging the same flood; and cat copying it from the same
// kind of line into a file, the floor. A flood of coloured lines (as ls
// --color writes them) goes through the dumb terminal and the UTF-8 ANSI
// emulation. Each run ends when the whole flood is in the capture file
// (picocom's log, cat's copy).
#include "dialer/dialer.hpp"
#include "dialer/emulation.hpp"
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

// About 10 MB of lines as ls --color writes them: names in bold colours
// between resets, and what their text is without the colours.
struct ColouredFlood {
    std::string bytes;
    std::string text_lines; // each line's text and LF
};
const ColouredFlood& coloured_flood() {
    static const ColouredFlood flood = [] {
        ColouredFlood f;
        f.bytes.reserve(flood_bytes + 200);
        char line[200], text[120];
        for (int i = 0; f.bytes.size() < flood_bytes; ++i) {
            std::snprintf(line, sizeof line,
                          "\x1b[0m\x1b[01;34mdir%07d\x1b[0m  \x1b[01;32mrun.sh\x1b[0m  notes.txt  "
                          "\x1b[01;31marchive.tar.gz\x1b[0m  \x1b[01;36mlink\x1b[0m\r\n",
                          i);
            std::snprintf(text, sizeof text, "dir%07d  run.sh  notes.txt  archive.tar.gz  link\n",
                          i);
            f.bytes += line;
            f.text_lines += text;
        }
        return f;
    }();
    return flood;
}

// What the dumb terminal shows of the bytes (bit 7 off; the printable
// ones, BS and TAB to CR) and so captures, each LF stored as CR LF.
long dumb_capture_size(const std::string& bytes) {
    long size = 0;
    for (unsigned char byte : bytes) {
        char ch = static_cast<char>(byte & 0x7F);
        if ((ch >= 0x20 && ch <= 0x7E) || (ch >= '\b' && ch <= '\r'))
            size += ch == '\n' ? 2 : 1;
    }
    return size;
}

// What capture in an ANSI emulation keeps of the coloured flood: its lines
// of text, each ended by CR LF.
long ansi_capture_size(const ColouredFlood& flood) {
    long lines =
        static_cast<long>(std::count(flood.text_lines.begin(), flood.text_lines.end(), '\n'));
    return static_cast<long>(flood.text_lines.size()) + lines;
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

// The terminal loop in this process, in the emulation, taking the bytes
// until the capture has the size; with_screen puts the presenter on a
// pseudo-terminal of 80x25, otherwise the screen is headless.
void run_norvdial(benchmark::State& state, bool with_screen, dialer::Emulation emulation,
                  const std::string& bytes, long expected) {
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
    dialer::set_emulation(emulation);
    dialer::draw_dialer_screen();
    dialer::use_command_window();

    // Capture on, as F6 leaves it, into a fresh diary.
    std::string diary = line.dir + "/DIARY.LOG";
    dialer::DialerState& d = dialer::dialer_state();
    d.capture_file = dos::dos_open(diary.c_str(), dos::OpenMode::append, dos::Translation::text);
    d.capture_open = d.capture_on = 1;

    for (auto _ : state) {
        long screen_before = screen ? screen->bytes.load() : 0;
        auto start = std::chrono::steady_clock::now();
        std::atomic<bool> complete{false};
        std::thread feeder([&] {
            feed(line.peer_fd, bytes);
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
        state.counters["bytes_per_second"] = static_cast<double>(bytes.size()) / seconds;
        if (screen)
            state.counters["screen_bytes"] = static_cast<double>(screen->settle() - screen_before);
    }
    dialer::close_capture();
    serial::serial_reset();
}

// Each CR LF of the plain flood is stored as CR CR LF.
void run_plain_dumb(benchmark::State& state, bool with_screen) {
    run_norvdial(state, with_screen, dialer::Emulation::dumb, flood(), dumb_capture_size(flood()));
}

void BM_NorvdialTerminalFloodHeadless(benchmark::State& state) {
    run_plain_dumb(state, false);
}
BENCHMARK(BM_NorvdialTerminalFloodHeadless)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_NorvdialTerminalFloodOnScreen(benchmark::State& state) {
    run_plain_dumb(state, true);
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

// cat copying the plain flood from the port side of the same kind of line
// into a file: the floor the dumb terminal is held to.
void BM_CatFlood(benchmark::State& state) {
    testing_pty::PtyPeer line;
    if (!line.start("benchcat")) {
        state.SkipWithError("socat did not start");
        return;
    }
    std::string copy = line.dir + "/copy";
    for (auto _ : state) {
        std::string command = "exec cat < '" + line.port_path + "' > '" + copy + "'";
        pid_t cat = testing_pty::spawn_program(
            {"sh", "-c", "stty raw -echo < '" + line.port_path + "'; " + command}, line.dir);
        if (!wait_for_size(copy, 0)) {
            state.SkipWithError("cat did not start");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        feed(line.peer_fd, flood());
        bool complete = wait_for_size(copy, static_cast<long>(flood().size()));
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ::kill(cat, SIGKILL);
        ::waitpid(cat, nullptr, 0);
        if (!complete) {
            state.SkipWithError("the flood did not reach cat's copy");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["bytes_per_second"] = static_cast<double>(flood().size()) / seconds;
    }
}
BENCHMARK(BM_CatFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The coloured flood on the screen, captured: the dumb terminal shows the
// escape sequences' text, the UTF-8 emulation the colours.
void BM_ColouredFloodDumbOnScreen(benchmark::State& state) {
    run_norvdial(state, true, dialer::Emulation::dumb, coloured_flood().bytes,
                 dumb_capture_size(coloured_flood().bytes));
}
BENCHMARK(BM_ColouredFloodDumbOnScreen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ColouredFloodUtf8OnScreen(benchmark::State& state) {
    run_norvdial(state, true, dialer::Emulation::ansi_utf8, coloured_flood().bytes,
                 ansi_capture_size(coloured_flood()));
}
BENCHMARK(BM_ColouredFloodUtf8OnScreen)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
