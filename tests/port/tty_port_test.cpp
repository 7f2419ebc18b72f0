/*
 * Opens, peeks at and closes a pseudo-terminal through the port layer and checks what that does to
 * the lock file beside it. The locking tests plant something at the lock path (a live PID, a dead
 * one, garbage, a FIFO), call the port layer, then read back its report and the lock file. The
 * lock folder is a setting shared by the whole process, so it is set before the first open and put
 * back after each test. The last tests need no peer and cover failure reasons, their wording and
 * the choice of COM paths.
 */
#include "port/private/uucp_lock.hpp"
#include "port/tty_port.hpp"
#include "support/files.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using testing_support::read_file;

// The PID is right-aligned in ten columns with a newline after it: 1234 becomes six blanks, "1234"
// and the newline. The largest int has ten digits, so the text is 11 characters and fits the
// buffer with its terminator.
std::string hdb_pid(int pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", pid);
    return text;
}

// A port on a socat pseudo-terminal with lock files in a private folder.
class TtyLocking : public ::testing::Test {
  protected:
    // The peer has to start first, because the lock file's name comes from the device it was
    // given.
    void SetUp() override {
        ASSERT_TRUE(peer.start("ttylock"));
        lock_dir = testing_pty::make_temp_dir("ttylockdir");
        port::set_uucp_lock_dir(lock_dir.c_str());
        char real[4096];
        // The lock is named after the real device, not the path used to reach it, so links are
        // resolved first. For /dev/pts/5 the "/dev/" is cut off, the slash becomes an underscore
        // and the file is LCK..pts_5.
        ASSERT_TRUE(::realpath(peer.port_path.c_str(), real));
        std::string name = std::string(real).substr(5); // "pts/N"
        name.replace(name.find('/'), 1, "_");
        lock_file = lock_dir + "/LCK.." + name;
    }
    void TearDown() override {
        // Later tests in this process would otherwise look for locks in the folder deleted on the
        // next line.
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
        // Only the parent gets here; the child sleeps in pause() until stop() kills it, so the PID
        // written stays live for the whole test.
        std::ofstream(lock_file) << hdb_pid(holder);
        return holder;
    }
    // Reaping after the kill matters: a killed child that nobody waited for still occupies its
    // PID.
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
    // The whole text is compared, so the padding and the newline count as well as the number.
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
    // A refused open must not rewrite or delete the lock it ran into.
    EXPECT_EQ(read_file(lock_file), hdb_pid(holder)) << "someone else's lock is left alone";
    stop(holder);
}

TEST_F(TtyLocking, StaleLockIsTakenOver) {
    // Three kinds of stale lock: a PID that no longer exists, text that is no number, and an empty
    // file.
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

TEST_F(TtyLocking, ProgramsFindingTheSameStaleLockTakeItOverOnce) {
    // Eight at once; each keeps what it got until all have tried.
    std::ofstream(lock_file) << hdb_pid(dead_pid());
    // The children report through results, one byte each; go is the starting gate and never
    // carries data.
    int results[2], go[2];
    ASSERT_EQ(::pipe(results), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        pid_t child = ::fork();
        if (child == 0) {
            ::close(go[1]);
            // Each child closes its own copy of the write end first, as a copy still open would
            // hold back the end of file that releases this read.
            char byte;
            (void)::read(go[0], &byte, 1); // all start together
            char lock_path[256] = {};
            int holder = 0;
            port::UucpLockResult r = port::uucp_lock(peer.port_path.c_str(), lock_path,
                                                     sizeof lock_path, &holder);
            // Anything but a taken lock counts as 'b'. The child then sleeps instead of exiting,
            // so the PID in a lock it took stays live and the others cannot rightly find it stale.
            char taken = r == port::UucpLockResult::taken ? 'T' : 'b';
            (void)::write(results[1], &taken, 1);
            ::pause();
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]); // the end of the pipe starts them
    std::string got;
    char byte;
    // All eight answers are collected before any child is stopped: killing the winner early would
    // make its lock stale for those still trying.
    while (got.size() < children.size() && ::read(results[0], &byte, 1) == 1)
        got += byte;
    for (pid_t child : children)
        stop(child);
    ::close(results[0]);
    ::close(results[1]);
    // The order of the answers is free, so "bbTbbbbb" passes while two T's or none fail.
    EXPECT_EQ(std::count(got.begin(), got.end(), 'T'), 1) << got;
}

TEST_F(TtyLocking, WhatIsNoLockFileInTheLocksPlaceMakesThePortBusyAtOnce) {
    // A FIFO would block an open for reading; a link could lead anywhere.
    std::string stale = lock_dir + "/stale";
    const std::string stale_text = hdb_pid(dead_pid());
    std::ofstream(stale) << stale_text;
    struct Case {
        const char* what;
        // Returns 0 on success, as the system calls it wraps do.
        std::function<int()> plant;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(lock_file.c_str(), 0644); }},
        {"a folder", [&] { return ::mkdir(lock_file.c_str(), 0755); }},
        {"a link to a stale lock", [&] { return ::symlink(stale.c_str(), lock_file.c_str()); }},
        {"a link to a device", [&] { return ::symlink("/dev/null", lock_file.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.plant(), 0);
        port::TtyOpenReport report;
        // The deadline turns an open that blocks on the FIFO into a failure instead of a hang. The
        // report lives outside the lambda because it is examined afterwards.
        testing_pty::run_with_deadline([&] {
            port::TtyPort port;
            EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), &report), -1);
            port::TtyLine line{};
            EXPECT_EQ(port::tty_peek_line(peer.port_path.c_str(), &line), -1);
        });
        EXPECT_EQ(report.failure, port::TtyFailure::not_a_lock);
        EXPECT_EQ(port::tty_failure_text(report),
                  peer.port_path + ": in use by something that is not a lock (" + lock_file + ")");
        // lstat looks at the link itself, where stat would follow it and say nothing about whether
        // the link is still there.
        struct stat st {};
        EXPECT_EQ(::lstat(lock_file.c_str(), &st), 0) << "left where it was";
        // Clears the path for the next case, whose plant would fail on an existing name. A link is
        // removed without touching its target.
        std::filesystem::remove(lock_file);
    }
    // The target holds a dead PID, which a plain lock file would have had replaced by ours, so
    // unchanged text shows the link was not followed for writing.
    EXPECT_EQ(read_file(stale), stale_text) << "never taken over through the link";
}

TEST_F(TtyLocking, MissingLockFolderIsSkippedQuietly) {
    port::set_uucp_lock_dir((lock_dir + "/absent").c_str());
    port::TtyPort port;
    // A missing folder means no lock can be written, yet the open succeeds. The null report shows
    // that callers may do without one.
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), 0);
}

TEST_F(TtyLocking, SecondOpenOfTheSameDeviceIsBusy) {
    port::TtyPort first, second;
    ASSERT_EQ(port::tty_open(first, peer.port_path.c_str(), nullptr), 0);
    port::TtyOpenReport report;
    // The lock now holds our own PID, and that does not let a second open in the same process
    // through.
    EXPECT_EQ(port::tty_open(second, peer.port_path.c_str(), &report), -1);
    EXPECT_EQ(report.failure, port::TtyFailure::busy);
}

TEST_F(TtyLocking, LockIsRemovedWhenTheProgramIsKilled) {
    pid_t child = ::fork();
    if (child == 0) {
        port::TtyPort port;
        // The exit codes tell the failures apart: 2 if the port did not open, 3 if the child
        // outlived its signal.
        if (port::tty_open(port, peer.port_path.c_str(), nullptr) != 0)
            ::_exit(2);
        ::raise(SIGTERM);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die of the signal itself, so whatever removes the lock may not turn the death
    // into an ordinary exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;
    EXPECT_FALSE(testing_pty::path_exists(lock_file));
}

TEST_F(TtyLocking, PortLockedByAnotherProgramIsNeverOpened) {
    pid_t holder = start_lock_holder();
    // Opening a serial device raises DTR: watch the device for any open.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch has to be in place before the peek and the open below, since it reports only what
    // happens after it is added.
    ASSERT_GE(::inotify_add_watch(watch, peer.port_path.c_str(), IN_OPEN), 0);

    port::TtyLine line{};
    EXPECT_EQ(port::tty_peek_line(peer.port_path.c_str(), &line), -1);
    port::TtyPort port;
    EXPECT_EQ(port::tty_open(port, peer.port_path.c_str(), nullptr), -1);
    pollfd p{watch, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "the device was opened while another program held it";
    // The counter-check: an open of our own must trigger the watch, or the silence above would
    // prove nothing. O_NONBLOCK keeps it from waiting for a carrier, and O_NOCTTY keeps the device
    // from becoming our controlling terminal.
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
    // The peek takes the lock only for its own duration, so the open below finds the port free.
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
    // /dev/null exists and can be opened, so this reaches the check that comes after the one for a
    // missing device.
    EXPECT_EQ(report.failure, port::TtyFailure::not_a_terminal);

    // The report is filled in by hand, so the wording is tested without needing a device that
    // refuses this user.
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
    // A number with no setting of its own, here 7, gets the same path as port 2.
    EXPECT_EQ(port::tty_com_path(7), "/dev/ttyS1");
    port::port_reset();
    // The reset forgets the path set above, so port 1 falls back from /dev/ttyUSB0 to /dev/ttyS0.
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
