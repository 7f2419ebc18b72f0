// A real serial line for tests: socat joins two pseudo-terminals, one for
// the program under test ("port") and one for the test's peer ("peer").
// Header-only so that the dialer and end-to-end tests use it too.
#pragma once

#include "support/files.hpp"
#include "support/wait_until.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace testing_pty {

inline std::string make_temp_dir(const char* tag) {
    std::string templ = std::string("/tmp/") + tag + "-XXXXXX";
    char* dir = ::mkdtemp(templ.data());
    return dir ? std::string(dir) : std::string();
}

// CPU time (user and system) this process has used, in seconds.
inline double own_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the steps and waits for them to end. Steps that hang or spin for the
// whole (generous) deadline end the test process: they would go on touching
// the modules the next test uses.
template <typename Steps> void run_with_deadline(Steps steps, int deadline_seconds = 60) {
    std::packaged_task<void()> task(steps);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::seconds(deadline_seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "the steps did not end within %d s\n", deadline_seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    worker.join();
    done.get();
}

// A pseudo-terminal of the test's own, for a device to point names at; the
// path is empty when none could be had. Closed when it goes.
struct SparePty {
    SparePty() {
        fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (fd >= 0 && ::grantpt(fd) == 0 && ::unlockpt(fd) == 0)
            path = ::ptsname(fd);
    }
    SparePty(const SparePty&) = delete;
    SparePty& operator=(const SparePty&) = delete;
    ~SparePty() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
    std::string path;
};

inline bool path_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Runs stty on a device with one setting ("sane", a speed), as a user or
// another program would. True when stty succeeded.
inline bool stty(const std::string& device, const char* setting) {
    pid_t child = ::fork();
    if (child == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("stty", "stty", "-F", device.c_str(), setting, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A file's bytes, as they stand (none when it cannot be read).
inline std::string read_whole(const std::string& path) {
    return testing_support::read_file(path);
}

// Starts a program in the folder, its output and errors thrown away; with
// a line descriptor, its standard input and output are that line. The
// child's pid (-1 when it could not be made).
inline pid_t spawn_program(const std::vector<std::string>& args, const std::string& dir,
                           int line = -1) {
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        int null = ::open("/dev/null", O_RDWR);
        if (line >= 0)
            ::dup2(line, 0);
        ::dup2(line >= 0 ? line : null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

using testing_support::wait_until;

// Writes all the bytes to a non-blocking descriptor, waiting while it takes
// none; false when they had not all gone after limit_ms.
inline bool write_all(int fd, const std::string& bytes, int limit_ms = 5000) {
    std::size_t done = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
    return done == bytes.size();
}

// True when some process holds a flock on the device.
inline bool flocked(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// util-linux flock holding the device, as other terminal programs do; the
// process is running with the lock taken when this returns (-1 if not).
// End it with kill and waitpid.
inline pid_t hold_with_flock(const std::string& device) {
    pid_t holder = ::fork();
    if (holder == 0) {
        ::execlp("flock", "flock", "--nonblock", "--no-fork", device.c_str(), "sleep", "60",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (holder > 0 && !wait_until([&] { return flocked(device); })) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        return -1;
    }
    return holder;
}

struct PtyPeer {
    std::string dir;
    std::string port_path; // what the program opens (a link to /dev/pts/N)
    std::string peer_path;
    pid_t socat = -1;
    int peer_fd = -1;

    // Starts socat and opens the peer side raw. False if socat did not
    // come up within a few seconds.
    bool start(const char* tag = "ptypeer") {
        dir = make_temp_dir(tag);
        port_path = dir + "/port";
        peer_path = dir + "/peer";
        socat = ::fork();
        if (socat == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string a = "pty,raw,echo=0,link=" + port_path;
            std::string b = "pty,raw,echo=0,link=" + peer_path;
            ::execlp("socat", "socat", a.c_str(), b.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!wait_until([this] { return path_exists(port_path) && path_exists(peer_path); }))
            return false;
        peer_fd = ::open(peer_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (peer_fd < 0)
            return false;
        // socat leaves the port raw; a port as the system hands it out is
        // cooked, so the program's own raw setup is what gets tested.
        if (!stty(port_path, "sane"))
            return false;
        termios t{};
        ::tcgetattr(peer_fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(peer_fd, TCSANOW, &t);
        return true;
    }

    // Kills socat: the port's device vanishes. SIGKILL, because socat does
    // not always end on SIGTERM while its line is quiet.
    void kill_socat() {
        if (socat > 0) {
            ::kill(socat, SIGKILL);
            ::waitpid(socat, nullptr, 0);
            socat = -1;
            // A killed socat leaves its links behind, and the pseudo-terminal
            // they name may soon be handed to another test's peer.
            if (!port_path.empty())
                ::unlink(port_path.c_str());
            if (!peer_path.empty())
                ::unlink(peer_path.c_str());
        }
    }

    ~PtyPeer() {
        if (peer_fd >= 0)
            ::close(peer_fd);
        kill_socat();
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    bool send(const std::string& bytes) { return write_all(peer_fd, bytes); }

    // Collects what arrives until want bytes came or the line stays quiet
    // for quiet_ms (after at most limit_ms in all).
    std::string receive(std::size_t want = 1 << 20, int quiet_ms = 1000, int limit_ms = 5000) {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (got.size() < want && std::chrono::steady_clock::now() < deadline) {
            // The first bytes may take a while through the relay on a busy
            // machine; after them, a quiet spell ends the reading.
            int wait_ms = quiet_ms;
            if (got.empty() && want != 0)
                wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               deadline - std::chrono::steady_clock::now())
                                               .count());
            pollfd p{peer_fd, POLLIN, 0};
            if (::poll(&p, 1, wait_ms) <= 0)
                break;
            char buffer[4096];
            ssize_t n = ::read(peer_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // Reads until the text has arrived (true) or limit_ms passed; everything
    // read is appended to *seen.
    bool receive_until(const std::string& text, std::string* seen, int limit_ms = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
        while (seen->find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0)
                return false;
            pollfd p{peer_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = ::read(peer_fd, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            seen->append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
};

// sx or rx run as a black-box peer in a folder of its own, joined to a
// device by socat. lrzsz empties its line right after each answer and at its
// exit, which on a pseudo-terminal can throw away the other side's next
// packet or its own last ACK; through socat's socket pair those empties
// touch nothing.
struct LrzszPeer {
    pid_t pid = -1;
    int status = -1;
    std::string log;

    bool start(const std::vector<std::string>& args, const std::string& device,
               const std::string& dir) {
        log = dir + "/peer.log";
        std::string command;
        for (const std::string& a : args)
            command += (command.empty() ? "" : " ") + a;
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0)
                ::_exit(126);
            ::dup2(err, 2);
            std::string line = "OPEN:" + device + ",raw,echo=0";
            std::string exec = "EXEC:" + command;
            ::execlp("socat", "socat", line.c_str(), exec.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid > 0;
    }
    // Waits for the peer's exit; false when it is still running at the end.
    bool wait_exit(int limit_ms = 60000) {
        return wait_until(
            [this] {
                int s = 0;
                if (pid > 0 && ::waitpid(pid, &s, WNOHANG) == pid) {
                    status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                    pid = -1;
                }
                return pid <= 0;
            },
            limit_ms);
    }
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~LrzszPeer() { stop(); }
};

} // namespace testing_pty
