// Helper programs started with posix_spawn: no shell, a clean signal state,
// output read through a pipe with a deadline, and the child always reaped.
#include "dos/spawn_command.hpp"

#include "dos/dos_settings.hpp"
#include "host/unique_fd.hpp"
#include "host/wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace dos {

namespace {
// Our environment with messages and dates in the C locale.
std::vector<std::string> child_environment() {
    std::vector<std::string> env;
    // Old settings are left out so that the LC_ALL added below is the sole one; it outranks LANG
    // and the other LC_ variables, which may stay.
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANGUAGE=", 9) != 0)
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C");
    return env;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing null ends the list, as exec requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Ties both spawn objects to a scope, so that run_command frees them on its early returns too.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// An executable regular file.
bool is_program(const std::string& path) {
    struct stat st;
    // Folders can pass the X_OK test as well, hence the check for a regular file.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string find_program(const char* name) {
    const std::string& dirs = dos_settings().program_path;
    std::string::size_type start = 0;
    // With <= an empty last entry still counts: for "/bin:" the second round starts at 5, the
    // size, and tries the current directory.
    while (start <= dirs.size()) {
        std::string::size_type colon = dirs.find(':', start);
        if (colon == std::string::npos)
            colon = dirs.size();
        // An empty entry means the current directory.
        std::string candidate =
            (colon > start ? dirs.substr(start, colon - start) : std::string(".")) + "/" + name;
        if (is_program(candidate))
            return candidate;
        start = colon + 1;
    }
    return "";
}

std::string find_system_program(const char* name) {
    std::string found = find_program(name);
    for (const char* dir : {"/usr/sbin/", "/sbin/"})
        if (found.empty() && is_program(std::string(dir) + name))
            found = std::string(dir) + name;
    return found;
}

CommandResult run_command(const std::string& path, const std::vector<std::string>& argv,
                          int input_fd, int timeout_ms, int output_fd) {
    CommandResult result;
    int pipe_fds[2];
    // Close-on-exec keeps both original ends out of the child; the dup2 copies made below lose the
    // flag and stay open there.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return result;
    host::UniqueFd reader{pipe_fds[0]};
    host::UniqueFd writer{pipe_fds[1]};

    SpawnSetup setup;
    if (input_fd >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions, input_fd, 0);
    else
        posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe carries what is collected; it ends when the program does.
    if (output_fd >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions, output_fd, 1);
        posix_spawn_file_actions_adddup2(&setup.actions, writer.fd, 2);
    } else {
        posix_spawn_file_actions_adddup2(&setup.actions, writer.fd, 1);
        posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked mask and ignored signals would pass through exec to the helper, so both are reset.
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // posix_spawn wants pointers to writable char, so it gets copies; they live until the call
    // returns.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = child_environment();
    std::vector<char*> arg_ptrs = pointers(args);
    std::vector<char*> env_ptrs = pointers(env);
    pid_t pid;
    if (posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, arg_ptrs.data(),
                    env_ptrs.data()) != 0)
        return result;
    result.started = true;
    // Our write end must go now: while it is open, the pipe never reports its end, and each run
    // would last until the deadline.
    writer.reset();

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char chunk[4096];
    for (;;) {
        // Rounded down to whole milliseconds, so 0.6 ms left counts as 0 and ends the wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{reader.fd, POLLIN, 0};
        int n = host::poll_showing_frames(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            continue; // the deadline check above ends it
        ssize_t got = ::read(reader.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the child closed its output: it is ending
        // Past 1 MiB the output is read but dropped, so that the child doesn't block on a full
        // pipe. The size is tested before the append, so up to 4095 bytes more may be kept.
        if (result.output.size() < (1u << 20))
            result.output.append(chunk, static_cast<std::size_t>(got));
    }
    // Reap it; one that closed its output but lingers is killed at the
    // deadline too.
    int status = 0;
    for (;;) {
        // After a kill the wait may block, since SIGKILL can't be caught; before that it only
        // looks, so that the deadline is still checked.
        pid_t done = ::waitpid(pid, &status, result.timed_out ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result.timed_out = true;
                ::kill(pid, SIGKILL);
            } else {
                // With no descriptors to watch, this is a pause of about 5 ms between looks at the
                // child.
                host::poll_showing_frames(nullptr, 0, 5);
            }
        }
    }
    // A child that was killed or died of a signal keeps exit_status -1, so a caller's test for
    // nonzero covers it.
    if (!result.timed_out && WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

} // namespace dos
