#include "dialer_fixture.hpp"
#include "port/tty_port.hpp"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST_F(Dialer, MissingPortEndsTheProgramWithoutWritingTheConfiguration) {
    CaptureStdout();
    int status = run({"-P2"});
    std::string shown = GetCapturedStdout();
    EXPECT_EQ(status, dialer::exit_port_unavailable);
    EXPECT_EQ(shown.rfind(" ERROR: COM2 Not Available\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("no-such-port: no such device"), std::string::npos) << shown;
    EXPECT_FALSE(exists("NORVDIAL.CFG"));
}

TEST_F(Dialer, MissingPortEndsWithoutWaitingForAKey) {
    port::set_com_path(1, "/nonexistent/tty");
    CaptureStdout();
    // No keys are scripted: waiting for one would fail the test.
    EXPECT_EQ(run({}), dialer::exit_port_unavailable);
    GetCapturedStdout();
    EXPECT_FALSE(exists("NORVDIAL.CFG"));
}

TEST_F(Dialer, BusyPortIsNotAvailable) {
    pid_t holder = testing_pty::hold_with_flock(modem.port_path);
    ASSERT_GT(holder, 0);
    CaptureStdout();
    int status = run({});
    std::string shown = GetCapturedStdout();
    ::kill(holder, SIGTERM);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(status, dialer::exit_port_unavailable);
    EXPECT_EQ(shown.rfind(" ERROR: COM1 Not Available\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("in use"), std::string::npos) << shown;
    EXPECT_FALSE(exists("NORVDIAL.CFG"));
}

TEST_F(Dialer, PortThatVanishesWhileTheDialerRunsFailsQuietly) {
    // The dialer's own steps, with the modem unplugged after the open.
    ASSERT_EQ(serial::serial_open(1, 0), serial::open_ok);
    dialer::draw_dialer_screen();
    dialer::use_command_window();
    modem.kill_socat();

    host::headless_push({host::keys::ch('d'), host::keys::Enter, host::keys::ch('h'),
                         host::keys::ch('a'), host::keys::Esc});
    // What the steps cost in CPU is measured in bench/bench_dialer_idle.cpp.
    testing_pty::run_with_deadline([] {
        EXPECT_EQ(dialer::command_menu(), 1);
        dialer::hang_up(false);
        dialer::write_config();
        EXPECT_EQ(serial::serial_close(), 0);
    });

    int reports = 0;
    for (int row = 1; row <= 11; ++row)
        reports += host::headless_text(row).find("ERROR: COM1 Not Available") != std::string::npos;
    EXPECT_EQ(reports, 1) << "the loss is told once";
    EXPECT_TRUE(exists("NORVDIAL.CFG"));
}

TEST_F(Dialer, StopRequestLeavesThroughTheShutdown) {
    // SIGTERM or SIGHUP before the first key: no key is read, yet the modem
    // is reset and the configuration written as after Esc.
    host::stop_on_termination_signals();
    std::raise(SIGTERM);
    EXPECT_EQ(run({"-B805-555-0133"}), dialer::exit_ok);
    EXPECT_EQ(modem.receive(14), "+++ATZ\r+++ATZ\r");
    EXPECT_NE(file("NORVDIAL.CFG").find("\r\n805-555-0133\r\n"), std::string::npos);
    EXPECT_EQ(host::headless_pending(), 0);
}
