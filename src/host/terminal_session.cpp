/*
 * Starts and ends the terminal screen and sees that the terminal is given back however the program
 * ends. Starting saves the terminal modes, installs the exit and signal handlers, opens the
 * presenter and only then attaches display and keys; shutting down undoes this. Normal exit, fatal
 * signals and a lost terminal each lead to restoring the screen and running the registered
 * cleanups. One static Session carries the state between these paths, and its backend field tells
 * them whether there is a terminal to restore.
 */
#include "host/fd_io.hpp"
#include "host/private/backend_state.hpp"
#include "host/private/display_buffer.hpp"
#include "host/private/presenter.hpp"
#include "host/stop_request.hpp"
#include "host/video_memory.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace host {

namespace {

constexpr int max_cleanups = 8;

struct Session {
    BackendState state;
    bool have_saved_termios = false;
    termios saved_termios{};
    int saved_fd = 0;
    void (*cleanups[max_cleanups])() = {};
    std::atomic<int> cleanup_count{0};
    std::atomic<bool> cleanups_done{false};
    bool handlers_installed = false;
    bool borrowed = false; // terminal_start found a screen up and used it
    const char* start_error = "";
};
Session session;

// Every signal whose default action ends the program (the real-time ones
// too, below).
constexpr int restoring_signals[] = {SIGTERM, SIGHUP,    SIGQUIT, SIGINT,    SIGSEGV, SIGABRT,
                                     SIGBUS,  SIGFPE,    SIGILL,  SIGPIPE,   SIGALRM, SIGUSR1,
                                     SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
                                     SIGTRAP, SIGSTKFLT, SIGIO,   SIGPWR};

// Only async-signal-safe calls: write, tcsetattr, signal, raise. The
// signal raised again stays blocked until the handler returns, so the
// handler returns into the interrupted code first: errno is given back.
void on_fatal_signal(int sig) {
    int saved_errno = errno;
    if (session.state.backend == Backend::terminal) {
        const char* restore = presenter_restore_sequence();
        write_all(presenter_output_fd(), restore, std::strlen(restore));
        if (session.have_saved_termios)
            ::tcsetattr(session.saved_fd, TCSANOW, &session.saved_termios);
    }
    run_exit_cleanups();
    // The default action must be back before the raise, so that the program ends by this very
    // signal and its parent sees that.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    errno = saved_errno;
}

// Runs once per process, from whichever of terminal_start_on and at_every_exit comes first.
void install_handlers() {
    if (session.handlers_installed)
        return;
    session.handlers_installed = true;
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    auto restore_on = [&](int sig) {
        struct sigaction now {};
        // A signal we were started with ignored stays ignored; one the
        // program ends gently on is not a fatal one.
        if (::sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN &&
            !stop_handles_signal(sig))
            ::sigaction(sig, &action, nullptr);
    };
    for (int sig : restoring_signals)
        restore_on(sig);
    // SIGRTMIN is settled at run time in glibc, so these signals cannot stand in the constant
    // table.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        restore_on(sig);
    std::atexit([] {
        terminal_stop();
        run_exit_cleanups();
    });
}

} // namespace

BackendState& backend_state() {
    return session.state;
}
bool terminal_has_colours() {
    return session.state.colours;
}

int terminal_start_on(std::FILE* out, std::FILE* in) {
    // A terminal already running is kept, and the streams passed in are ignored.
    if (session.state.backend == Backend::terminal)
        return 0;
    screen_shutdown(); // a headless screen gives way
    int in_fd = in ? fileno(in) : 0;
    int out_fd = out ? fileno(out) : 1;
    if (!::isatty(in_fd) || !::isatty(out_fd)) {
        session.start_error = "standard input and output must be a terminal";
        return -1;
    }
    session.saved_fd = in_fd;
    // Saved before presenter_open, because curses changes the modes. If tcgetattr fails, later
    // restores skip this step.
    session.have_saved_termios = ::tcgetattr(in_fd, &session.saved_termios) == 0;
    install_handlers();
    if (presenter_open(out, in) != 0) {
        if (session.have_saved_termios)
            ::tcsetattr(in_fd, TCSANOW, &session.saved_termios);
        session.start_error = "this terminal's type is not known: set TERM to one it is";
        return -1;
    }
    // From here on the fatal signal handler restores the terminal, so this is set only once the
    // presenter is open.
    session.state.backend = Backend::terminal;
    reset_video();
    reset_terminal_keys();
    display_attach(ncurses_display());
    use_key_source(terminal_keys());
    return 0;
}

int terminal_start() {
    if (session.state.backend != Backend::none) {
        // Any screen already up is shared, a headless one included. This is a flag, not a count:
        // the next terminal_stop only clears it, and the one after closes the screen.
        session.borrowed = true;
        return 0;
    }
    return terminal_start_on(nullptr, nullptr);
}

const char* terminal_start_error() {
    return session.start_error;
}

void terminal_stop() {
    if (session.borrowed) {
        session.borrowed = false;
        return;
    }
    screen_shutdown();
}

void screen_shutdown() {
    session.borrowed = false;
    if (session.state.backend == Backend::terminal) {
        // Flushed while the presenter is still open; the saved modes go back after endwin, so they
        // have the last word.
        display_flush(false);
        presenter_close();
        if (session.have_saved_termios)
            ::tcsetattr(session.saved_fd, TCSANOW, &session.saved_termios);
    }
    display_detach();
    use_key_source(plain_keys());
    // Set last, so a fatal signal during the shutdown still finds a terminal to restore.
    session.state.backend = Backend::none;
}

void terminal_hang_up() {
    // A program that ends gently on SIGHUP leaves through its own shutdown.
    if (stop_handles_signal(SIGHUP)) {
        request_stop();
        return;
    }
    screen_shutdown();
    run_exit_cleanups();
    std::signal(SIGHUP, SIG_DFL);
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    ::sigprocmask(SIG_UNBLOCK, &hup, nullptr);
    // A blocked SIGHUP would only stay pending, hence the unblocking above. The default action
    // ends the program here; should raise return, the exit status is 128 + 1 = 129.
    std::raise(SIGHUP);
    ::_exit(128 + SIGHUP);
}

// Cleanups past the eighth are dropped without notice. They may run inside a signal handler, so
// they are bound to async-signal-safe calls.
void at_every_exit(void (*cleanup)()) {
    int n = session.cleanup_count.load();
    if (n >= max_cleanups)
        return;
    session.cleanups[n] = cleanup;
    // The slot is filled before the count grows, so a signal in between never meets an empty slot.
    session.cleanup_count.store(n + 1);
    // Arms the cleanups again if they have already run; the next run then calls all of them, the
    // earlier ones too.
    session.cleanups_done.store(false);
    install_handlers();
}

void run_exit_cleanups() {
    // The exchange lets one caller through, so a signal during the cleanups does not start them a
    // second time.
    if (session.cleanups_done.exchange(true))
        return;
    int n = session.cleanup_count.load();
    // Last registered, first run.
    for (int i = n - 1; i >= 0; --i)
        if (session.cleanups[i])
            session.cleanups[i]();
}

} // namespace host
