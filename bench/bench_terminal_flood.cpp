// The terminal taking a flood: 10 MB of text lines from the far end of a
// socat serial line, with capture on, headless and with the presenter on a
// pseudo-terminal, against cat copying the same bytes from the same kind of
// line into a file (the floor) and picocom, a plain serial terminal that
// writes every byte to its screen, logging them. A flood of coloured lines
// (as ls --color writes them) goes through the dumb terminal and the UTF-8
// ANSI emulation, beside libvterm alone taking the same bytes in this
// process (no callbacks, no drawing, no line), and libvterm's state layer
// alone keeping cells of its own: the least the emulation can cost on
// libvterm's screen, and on its state without the screen. Each run ends
// when the whole flood is in the capture file (picocom's log, cat's copy).
// The kinds of a comparison run in turn, round after round
// (interleave.hpp), and each is reported by its median.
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

// The seconds libvterm takes over the bytes in reads of the terminal's
// size; the instance is freed after.
double vterm_input_seconds(VTerm* vt, const std::string& bytes) {
    constexpr std::size_t read_size = 4096;
    auto start = Clock::now();
    for (std::size_t at = 0; at < bytes.size(); at += read_size)
        vterm_input_write(vt, bytes.data() + at, std::min(read_size, bytes.size() - at));
    double seconds = seconds_since(start);
    vterm_free(vt);
    return seconds;
}

// libvterm alone on the bytes: a screen of the modem window's size in
// UTF-8, no callbacks, nothing drawn, no line.
double libvterm_alone_seconds(const std::string& bytes) {
    VTerm* vt = vterm_new(11, 76);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    return vterm_input_seconds(vt, bytes);
}

// libvterm's state layer alone on the same bytes, its callbacks keeping
// the modem window's cells in a plain array as cheaply as they can (a
// glyph is one store, a scroll one memmove, the pen its foreground): the
// least an emulation that keeps libvterm's parser and state but cells of
// its own can cost.
namespace state_only {

constexpr int rows = 11, cols = 76;
struct Cell {
    char32_t ch;
    std::uint8_t attr;
};
struct Store {
    Cell cells[rows * cols];
    std::uint8_t pen;
    VTermPos cursor;
};
Store store;

Cell* at(int row, int col) {
    return &store.cells[row * cols + col];
}

void blank(int row, int col, int count) {
    std::fill_n(at(row, col), count, Cell{U' ', store.pen});
}

int putglyph(VTermGlyphInfo* info, VTermPos pos, void*) {
    *at(pos.row, pos.col) = Cell{info->chars[0], store.pen};
    return 1;
}

int movecursor(VTermPos pos, VTermPos, int, void*) {
    store.cursor = pos;
    return 1;
}

// Rows up (downward > 0) or down, never sideways (the flood has no
// insert or delete of characters); across the whole width the rows kept
// move in one piece.
int scrollrect(VTermRect rect, int downward, int, void*) {
    int width = rect.end_col - rect.start_col, height = rect.end_row - rect.start_row;
    int shift = std::min(std::abs(downward), height), kept = height - shift;
    int to = downward > 0 ? rect.start_row : rect.start_row + shift;
    int from = downward > 0 ? rect.start_row + shift : rect.start_row;
    if (width == cols) {
        std::memmove(at(to, 0), at(from, 0), sizeof(Cell) * cols * static_cast<std::size_t>(kept));
    } else {
        for (int r = 0; r < kept; ++r) {
            int row = downward > 0 ? r : kept - 1 - r;
            std::memmove(at(to + row, rect.start_col), at(from + row, rect.start_col),
                         sizeof(Cell) * static_cast<std::size_t>(width));
        }
    }
    int vacated = downward > 0 ? rect.start_row + kept : rect.start_row;
    for (int r = vacated; r < vacated + shift; ++r)
        blank(r, rect.start_col, width);
    return 1;
}

int erase(VTermRect rect, int, void*) {
    for (int r = rect.start_row; r < rect.end_row; ++r)
        blank(r, rect.start_col, rect.end_col - rect.start_col);
    return 1;
}

int setpenattr(VTermAttr attr, VTermValue* value, void*) {
    if (attr == VTERM_ATTR_FOREGROUND)
        store.pen = static_cast<std::uint8_t>(
            (store.pen & 0xF0) |
            (VTERM_COLOR_IS_INDEXED(&value->color) ? value->color.indexed.idx & 15 : 7));
    return 1;
}

int settermprop(VTermProp, VTermValue*, void*) {
    return 1;
}

const VTermStateCallbacks callbacks = {
    putglyph,   movecursor,  scrollrect, nullptr, erase,   nullptr,
    setpenattr, settermprop, nullptr,    nullptr, nullptr,
};

} // namespace state_only

double libvterm_state_seconds(const std::string& bytes) {
    state_only::store = state_only::Store{};
    VTerm* vt = vterm_new(state_only::rows, state_only::cols);
    vterm_set_utf8(vt, 1);
    VTermState* state = vterm_obtain_state(vt);
    vterm_state_set_callbacks(state, &state_only::callbacks, nullptr);
    vterm_state_set_bold_highbright(state, 1);
    vterm_state_reset(state, 1);
    double seconds = vterm_input_seconds(vt, bytes);
    benchmark::DoNotOptimize(state_only::store);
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
// (libvterm_alone_vs_dumb), and its state layer with cells of our own what
// an emulation without libvterm's screen could not (libvterm_state_vs_dumb).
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
                       {"libvterm_alone", [&] { return libvterm_alone_seconds(coloured.bytes); }},
                       {"libvterm_state", [&] { return libvterm_state_seconds(coloured.bytes); }}},
                      rounds);
    state.counters["dumb_screen_bytes"] = screen_bytes.dumb_coloured;
    state.counters["utf8_screen_bytes"] = screen_bytes.utf8_coloured;
}
BENCHMARK(BM_ColouredFloodUtf8VsDumb)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
