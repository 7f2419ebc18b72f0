// The terminal taking a flood: 10 MB of text lines from the far end of a
// socat serial line, with capture on, headless and with the presenter on a
// pseudo-terminal, against cat copying the same bytes from the same kind of
// line into a file (the floor) and picocom, a plain serial terminal that
// writes every byte to its screen, logging them. A flood of coloured lines
// (as ls --color writes them) goes through the dumb terminal and the UTF-8
// ANSI emulation, beside libvterm alone taking the same bytes in this
// process (no callbacks, no drawing, no line): the least the emulation can
// cost. Each run ends when the whole flood is in the capture file
// (picocom's log, cat's copy). The kinds of a comparison run in turn, round
// after round (interleave.hpp), and each is reported by its median.
#include "dialer/dialer.hpp"
#include "dialer/emulation.hpp"
#include "host/headless.hpp"
#include "interleave.hpp"
#include "port/tty_port.hpp"
#include "pty_terminal.hpp"
#include "screen/toolkit_state.hpp"
#include "serial/serial_port.hpp"
#include "support/pty_peer.hpp"

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr std::size_t flood_bytes = 10 * 1000 * 1000;
constexpr int rounds = 5;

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

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the presenter sent to the screen in a kind's last run, in bytes:
// a few frames' worth, however long the flood.
struct ScreenBytes {
    double dumb = 0, dumb_coloured = 0, utf8_coloured = 0;
};
ScreenBytes screen_bytes;

// One run of the terminal loop in this process, in the emulation, taking
// the bytes until the capture has the size: its seconds, or -1. with_screen
// puts the presenter on a pseudo-terminal of 80x25, otherwise the screen
// is headless; *shown gets the bytes the presenter wrote.
double norvdial_seconds(bool with_screen, dialer::Emulation emulation, const std::string& bytes,
                        long expected, double* shown = nullptr) {
    testing_pty::PtyPeer line;
    if (!line.start("benchflood"))
        return -1;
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
    if (serial::serial_open(1, 0) != serial::open_ok)
        return -1;
    serial::serial_set_line(1, serial::LineSetting{57600, serial::format_none_8});
    dialer::set_emulation(emulation);
    dialer::draw_dialer_screen();
    dialer::use_command_window();

    // Capture on, as F6 leaves it, into a fresh diary.
    std::string diary = line.dir + "/DIARY.LOG";
    dialer::DialerState& d = dialer::dialer_state();
    d.capture_file = dos::dos_open(diary.c_str(), dos::OpenMode::append, dos::Translation::text);
    d.capture_open = d.capture_on = 1;

    long screen_before = screen ? screen->bytes.load() : 0;
    auto start = Clock::now();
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
    double seconds = seconds_since(start);
    if (screen && shown)
        *shown = static_cast<double>(screen->settle() - screen_before);
    dialer::close_capture();
    serial::serial_reset();
    return complete ? seconds : -1;
}

// cat copying the plain flood from the port side of the same kind of line
// into a file: the floor the dumb terminal is held to.
double cat_seconds() {
    testing_pty::PtyPeer line;
    if (!line.start("benchcat"))
        return -1;
    std::string copy = line.dir + "/copy";
    std::string command = "exec cat < '" + line.port_path + "' > '" + copy + "'";
    pid_t cat = testing_pty::spawn_program(
        {"sh", "-c", "stty raw -echo < '" + line.port_path + "'; " + command}, line.dir);
    if (!wait_for_size(copy, 0))
        return -1;
    auto start = Clock::now();
    feed(line.peer_fd, flood());
    bool complete = wait_for_size(copy, static_cast<long>(flood().size()));
    double seconds = seconds_since(start);
    ::kill(cat, SIGKILL);
    ::waitpid(cat, nullptr, 0);
    return complete ? seconds : -1;
}

// picocom on a pseudo-terminal of its own, logging the plain flood to a
// file.
double picocom_seconds() {
    testing_pty::PtyPeer line;
    if (!line.start("benchpicocom"))
        return -1;
    std::string log = line.dir + "/picocom.log";
    int master = -1;
    winsize size{25, 80, 0, 0};
    pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        ::setenv("TERM", "xterm", 1);
        ::execl("/usr/bin/picocom", "picocom", "-q", "-b", "57600", "--logfile", log.c_str(),
                line.port_path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::atomic<bool> stop{false};
    std::thread drain([&] {
        char buffer[65536];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::read(master, buffer, sizeof buffer) <= 0)
                break;
        }
    });
    // picocom is ready once it has created its log file.
    double seconds = -1;
    if (wait_for_size(log, 0)) {
        auto start = Clock::now();
        feed(line.peer_fd, flood());
        if (wait_for_size(log, static_cast<long>(flood().size())))
            seconds = seconds_since(start);
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    stop = true;
    drain.join();
    ::close(master);
    return seconds;
}

// libvterm alone on the bytes, in reads of the terminal's size: a screen of
// the modem window's size in UTF-8, no callbacks, nothing drawn, no line.
double libvterm_alone_seconds(const std::string& bytes) {
    constexpr std::size_t read_size = 4096;
    VTerm* vt = vterm_new(11, 76);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += read_size)
        vterm_input_write(vt, bytes.data() + at, std::min(read_size, bytes.size() - at));
    double seconds = seconds_since(start);
    vterm_free(vt);
    return seconds;
}

// The dumb terminal against cat (dumb_on_screen_vs_cat), headless and on
// the screen, and picocom beside them.
void BM_DumbFloodVsCat(benchmark::State& state) {
    long expected = dumb_capture_size(flood());
    bool picocom = ::access("/usr/bin/picocom", X_OK) == 0;
    std::vector<bench::RunKind> kinds = {
        {"cat", cat_seconds},
        {"dumb_on_screen",
         [&] {
             return norvdial_seconds(true, dialer::Emulation::dumb, flood(), expected,
                                     &screen_bytes.dumb);
         }},
        {"dumb_headless",
         [&] { return norvdial_seconds(false, dialer::Emulation::dumb, flood(), expected); }},
    };
    if (picocom)
        kinds.push_back({"picocom", picocom_seconds});
    bench::interleave(state, kinds, rounds);
    state.counters["dumb_screen_bytes"] = screen_bytes.dumb;
}
BENCHMARK(BM_DumbFloodVsCat)->Iterations(1)->Unit(benchmark::kMillisecond);

// The coloured flood on the screen, captured: the dumb terminal shows the
// escape sequences' text, the UTF-8 emulation the colours
// (utf8_vs_dumb); libvterm alone is what the emulation cannot go below
// (libvterm_alone_vs_dumb).
void BM_ColouredFloodUtf8VsDumb(benchmark::State& state) {
    const ColouredFlood& coloured = coloured_flood();
    bench::interleave(state,
                      {{"dumb",
                        [&] {
                            return norvdial_seconds(true, dialer::Emulation::dumb, coloured.bytes,
                                                    dumb_capture_size(coloured.bytes),
                                                    &screen_bytes.dumb_coloured);
                        }},
                       {"utf8",
                        [&] {
                            return norvdial_seconds(true, dialer::Emulation::ansi_utf8,
                                                    coloured.bytes, ansi_capture_size(coloured),
                                                    &screen_bytes.utf8_coloured);
                        }},
                       {"libvterm_alone", [&] { return libvterm_alone_seconds(coloured.bytes); }}},
                      rounds);
    state.counters["dumb_screen_bytes"] = screen_bytes.dumb_coloured;
    state.counters["utf8_screen_bytes"] = screen_bytes.utf8_coloured;
}
BENCHMARK(BM_ColouredFloodUtf8VsDumb)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
