// Drives a real program in a private tmux server: keys in, screen text out,
// exit status. Each session has its own server socket, so tests may run in
// parallel and need no terminal of their own.
#pragma once

#include "support/files.hpp"
#include "support/wait_until.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

// Runs a program with an argument vector (no shell) and waits for it;
// returns its stdout. The output goes through a file, not a pipe: a tmux
// client leaves a server behind that would hold a pipe open for ever.
inline std::string run_program(const std::vector<std::string>& args, int* status = nullptr) {
    char path[] = "/tmp/e2e-out-XXXXXX";
    int out = mkstemp(path);
    if (out < 0)
        return {};
    unlink(path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int wstatus = 0;
    if (rc == 0)
        waitpid(pid, &wstatus, 0);
    if (status)
        *status = rc == 0 && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    std::string text;
    char buffer[4096];
    ssize_t n;
    lseek(out, 0, SEEK_SET);
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out);
    return text;
}

// The whole content of a file, byte for byte; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
    return testing_support::read_file(p);
}

// Waits until the condition holds, looking every 20 ms (a look may ask tmux
// for the screen); false after the time-out.
template <typename Condition> bool eventually(Condition condition, int timeout_ms = 5000) {
    return testing_support::wait_until(condition, timeout_ms, 20);
}

// A fresh directory under the system's temporary folder, removed at the end.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "e2e-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string str() const { return path.string(); }
};

struct TmuxSession {
    std::string socket;
    std::filesystem::path config;
    std::filesystem::path status_file;

    // Starts command (program and arguments) in dir on an 80x25 terminal.
    // env holds NAME=VALUE settings for the program.
    TmuxSession(const std::vector<std::string>& command, const std::string& dir,
                const std::vector<std::string>& env = {}, int cols = 80, int rows = 25) {
        static std::atomic<int> counter{0};
        socket = "e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        config = std::filesystem::temp_directory_path() / (socket + ".conf");
        status_file = std::filesystem::temp_directory_path() / (socket + ".status");
        std::ofstream(config) << "set -g remain-on-exit on\n"
                                 "set -g default-terminal tmux-256color\n"
                                 "set -g status off\n"
                                 "set -sg escape-time 0\n";
        std::vector<std::string> args = {
            "tmux", "-u", "-L", socket, "-f", config.string(), "new-session", "-d", "-s", "t", "-x",
            std::to_string(cols), "-y", std::to_string(rows), "-c", dir,
            // tmux does not always record a dead
            // pane's status: a shell around the
            // program writes it into a file.
            "sh", "-c", "\"$@\"; echo $? > '" + status_file.string() + "'", "sh", "env",
            "LANG=C.UTF-8", "TERM=tmux-256color"};
        args.insert(args.end(), env.begin(), env.end());
        args.insert(args.end(), command.begin(), command.end());
        run_program(args);
    }
    ~TmuxSession() {
        tmux({"kill-server"});
        std::error_code ignored;
        std::filesystem::remove(config, ignored);
        std::filesystem::remove(status_file, ignored);
    }

    std::string tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"tmux", "-L", socket});
        return run_program(args);
    }

    // Keys by tmux name: "Down", "Enter", "Escape", "F1", "Home", "BSpace".
    void keys(std::initializer_list<std::string> names) const {
        for (const std::string& k : names)
            tmux({"send-keys", "-t", "t", k});
    }
    void type(const std::string& text) const { tmux({"send-keys", "-t", "t", "-l", text}); }

    std::string screen() const { return tmux({"capture-pane", "-p", "-t", "t"}); }
    std::vector<std::string> lines() const {
        std::vector<std::string> rows;
        std::string text = screen(), line;
        for (char c : text) {
            if (c == '\n') {
                rows.push_back(line);
                line.clear();
            } else
                line += c;
        }
        if (!line.empty())
            rows.push_back(line);
        return rows;
    }
    std::string line(int row) const {
        std::vector<std::string> rows = lines();
        return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : "";
    }

    // Waits until the screen shows text; false after the time-out.
    bool wait_for(const std::string& text, int timeout_ms = 5000) const {
        return eventually([&] { return screen().find(text) != std::string::npos; }, timeout_ms);
    }
    bool wait_until_gone(const std::string& text, int timeout_ms = 5000) const {
        return eventually([&] { return screen().find(text) == std::string::npos; }, timeout_ms);
    }

    // Exit status of the program once it has ended, -1 if it still runs
    // after the time-out.
    int wait_exit(int timeout_ms = 5000) const {
        int status = -1;
        eventually(
            [&] {
                std::ifstream in(status_file);
                int read;
                if (!(in >> read))
                    return false;
                status = read;
                return true;
            },
            timeout_ms);
        return status;
    }

    // The process of the given name that the session runs (under the
    // shells around it), or -1.
    int find_process(const std::string& name) const {
        std::string shell = tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"});
        int root = std::atoi(shell.c_str());
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            int pid = std::atoi(entry.path().filename().c_str());
            if (pid <= 0)
                continue;
            std::ifstream comm(entry.path() / "comm");
            std::string command;
            if (!std::getline(comm, command) || command != name)
                continue;
            for (int p = pid, hops = 0; p > 1 && hops < 8; ++hops) {
                std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
                std::string text((std::istreambuf_iterator<char>(stat)), {});
                std::string::size_type close = text.rfind(')');
                if (close == std::string::npos)
                    break;
                int parent = 0;
                std::sscanf(text.c_str() + close + 2, "%*c %d", &parent);
                if (parent == root)
                    return pid;
                p = parent;
            }
        }
        return -1;
    }

    void resize(int cols, int rows) const {
        tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    }
};

inline std::string program_path(const char* name) {
    return std::string(OFFICE_BINARY_DIR) + "/src/apps/" + name;
}

} // namespace e2e
