#include "port/private/uucp_lock.hpp"
#include "port/tty_port.hpp"
#include "support/files.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using testing_support::read_file;

std::string hdb_pid(int pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", pid);
    return text;
}

// A port on a socat pseudo-terminal with lock files in a private folder.
class TtyLocking : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.start("ttylock"));
        lock_dir = testing_pty::make_temp_dir("ttylockdir");
        port::set_uucp_lock_dir(lock_dir.c_str());
        char real[4096];
        ASSERT_TRUE(::realpath(peer.port_path.c_str(), real));
        std::string name = std::string(real).substr(5); // "pts/N"
        name.replace(name.find('/'), 1, "_");
        lock_file = lock_dir + "/LCK.." + name;
    }
    void TearDown() override {
        port::set_uucp_lock_dir("/var/lock");
        std::system(("rm -rf '" + lock_dir + "'").c_str());
    }
    // A live process that holds the port's lock file, as another program.
    pid_t start_lock_holder() {
        pid_t holder = ::fork();
        if (holder == 0) {
            ::pause();
            ::_exit(0);
        }
        std::ofstream(lock_file) << hdb_pid(holder);
        return holder;
    }
    static void stop(pid_t holder) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    testing_pty::PtyPeer peer;
    std::string lock_dir, lock_file;
};

// A process that has ended and been reaped: its PID names nobody.
int dead_pid() {
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST_F(TtyLocking, LockFileHoldsOurPidWhileOpenAndGoesOnClose) {
    port::TtyPort port;
    port::TtyOpenReport report;
    ASSERT_EQ(port::tty_open(port, peer.port_path.c_str(), &report), 0)
        << port::tty_failure_text(report);
    EXPECT_EQ(read_file(lock_file), hdb_pid(::getpid()));
    port::tty_close(port);
    EXPECT_FALSE(testing_pty::path_exists(lock_file));
}

TEST_F(TtyLocking, LiveLockMakesThePortBusyAndNamesItsProcess) {
    pid_t holder = start_lock_holder();
    port::TtyPort port;
    port::TtyOpenReport report;
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::busy);
    EXPECT_EQ(report.busy_pid, holder);
    EXPECT_NE(port::tty_failure_text(report).find("in use by process " + std::to_string(holder)),
              std::string::npos);
    EXPECT_EQ(read_file(lock_file), hdb_pid(holder)) << "someone else's lock is left alone";
    stop(holder);
}

TEST_F(TtyLocking, StaleLockIsTakenOver) {
    for (const std::string& stale :
         {hdb_pid(dead_pid()), std::string("garbage\n"), std::string()}) {
        std::ofstream(lock_file, std::ios::trunc) << stale;
        port::TtyPort port;
        port::TtyOpenReport report;
        ASSERT_EQ(port::tty_open(port, peer.port_path.c_str(), &report), 0)
            << "stale lock " << stale << ": " << port::tty_failure_text(report);
        EXPECT_EQ(read_file(lock_file), hdb_pid(::getpid()));
    }
}

TEST_F(TtyLocking, MissingLockFolderIsSkippedQuietly) {
    port::set_uucp_lock_dir((lock_dir + "/absent").c_str());
    port::TtyPort port;
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), 0);
}

TEST_F(TtyLocking, SecondOpenOfTheSameDeviceIsBusy) {
    port::TtyPort first, second;
    ASSERT_EQ(port::tty_open(first, peer.port_path.c_str(), nullptr), 0);
    port::TtyOpenReport report;
    EXPECT_EQ(port::tty_open(second, peer.port_path.c_str(), &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::busy);
}

TEST_F(TtyLocking, LockIsRemovedWhenTheProgramIsKilled) {
    pid_t child = ::fork();
    if (child == 0) {
        port::TtyPort port;
        if (port::tty_open(port, peer.port_path.c_str(), nullptr) != 0)
            ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;
    EXPECT_FALSE(testing_pty::path_exists(lock_file));
}

TEST_F(TtyLocking, PortLockedByAnotherProgramIsNeverOpened) {
    pid_t holder = start_lock_holder();
    // Opening a serial device raises DTR: watch the device for any open.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, peer.port_path.c_str(), IN_OPEN), 0);

    port::TtyLine line{};
    EXPECT_EQ(port::tty_peek_line(peer.port_path.c_str(), &line), -1);
    port::TtyPort port;
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), -1);
    pollfd p{watch, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the device was opened while another program held it";
    int opened = ::open(peer.port_path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    EXPECT_EQ(::poll(&p, 1, 5000), 1) << "the watch sees an open";
    ::close(opened);
    ::close(watch);
    stop(holder);
}

TEST_F(TtyLocking, PeekReadsTheLineUnderTheLockAndLeavesNoLock) {
    port::TtyLine line{};
    ASSERT_EQ(port::tty_peek_line(peer.port_path.c_str(), &line), 0);
    EXPECT_EQ(line.line_control, 0x03);
    EXPECT_FALSE(testing_pty::path_exists(lock_file));
    port::TtyPort port;
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), 0);
    EXPECT_EQ(port::tty_peek_line(peer.port_path.c_str(), &line), -1) << "ours while open";
}

TEST(TtyOpen, ReasonsForUnavailablePorts) {
    port::TtyPort port;
    port::TtyOpenReport report;
    EXPECT_EQ(port::tty_open(port, "/nonexistent/ttyS9", &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::missing);
    EXPECT_EQ(port::tty_failure_text(report), "/nonexistent/ttyS9: no such device");

    EXPECT_EQ(port::tty_open(port, "/dev/null", &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::not_a_terminal);

    port::TtyOpenReport denied;
    denied.path = "/dev/ttyS0";
    denied.failure = port::TtyFailure::permission;
    denied.group = "dialout";
    EXPECT_EQ(port::tty_failure_text(denied),
              "/dev/ttyS0: permission denied (the group dialout grants access)");
}

TEST(TtyOpen, ComPathsAreTheSettingsOrTheMotherboardPorts) {
    port::port_reset();
    port::set_com_path(1, "/dev/ttyUSB0");
    EXPECT_EQ(port::tty_com_path(1), "/dev/ttyUSB0");
    EXPECT_EQ(port::tty_com_path(2), "/dev/ttyS1");
    EXPECT_EQ(port::tty_com_path(7), "/dev/ttyS1");
    port::port_reset();
    EXPECT_EQ(port::tty_com_path(1), "/dev/ttyS0");
}

TEST(TtyOpen, NetWithoutTheBuiltInModemIsMissing) {
    port::port_reset();
    port::TtyPort port;
    port::TtyOpenReport report;
    EXPECT_EQ(port::tty_open(port, "NET", &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::missing);
    EXPECT_FALSE(port.is_open());
}
