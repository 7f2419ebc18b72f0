// The norvdial program of this build tree on a pseudo-terminal of its own
// (80x25, TERM=xterm), for the benchmarks: keys typed into it, its output
// read and searched.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The build tree's norvdial: bench/ and src/apps/ sit side by side.
inline std::string norvdial_path() {
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return {};
    std::string program = self;
    program = program.substr(0, program.rfind('/')) + "/../src/apps/norvdial";
    return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
}

struct NorvdialPty {
    pid_t child = -1;
    int master = -1;
    std::string seen; // output not yet searched past

    // Starts norvdial in dir with the NAME=VALUE settings and arguments.
    bool start(const std::string& dir, const std::vector<std::string>& env,
               const std::vector<std::string>& args = {}) {
        std::string program = norvdial_path();
        if (program.empty())
            return false;
        winsize size{25, 80, 0, 0};
        child = ::forkpty(&master, nullptr, nullptr, &size);
        if (child == 0) {
            for (const std::string& setting : env)
                ::putenv(const_cast<char*>(setting.c_str()));
            ::setenv("TERM", "xterm", 1);
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            std::vector<char*> argv{const_cast<char*>("norvdial")};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        return child > 0;
    }
    ~NorvdialPty() {
        if (child > 0) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
        }
        if (master >= 0)
            ::close(master);
    }
    void type(const std::string& keys) const {
        [[maybe_unused]] ssize_t n = ::write(master, keys.data(), keys.size());
    }
    // From the command menu into the terminal, capturing into DIARY.LOG
    // in the program's folder.
    bool enter_terminal() {
        if (!wait_for("Exit Program", 10000))
            return false;
        type("t");
        if (!wait_for("Terminal Mode Commands", 10000))
            return false;
        type("\x1b[17~"); // F6, and the name offered
        if (!wait_for("Capture File Name", 10000))
            return false;
        type("\r");
        return wait_for("DIARY.LOG", 10000);
    }
    // Waits until the end of the capture file holds text: what the terminal
    // has shown, whatever the presenter sent to the screen. Looks every few
    // milliseconds, draining the screen output meanwhile.
    bool captured(const std::string& dir, const std::string& text, int timeout_ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string path = dir + "/DIARY.LOG";
        char buffer[65536];
        while (std::chrono::steady_clock::now() < until) {
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                char tail[256] = {};
                std::fseek(f, 0, SEEK_END);
                long size = std::ftell(f);
                long from = size > 255 ? size - 255 : 0;
                std::fseek(f, from, SEEK_SET);
                std::size_t n = std::fread(tail, 1, sizeof tail - 1, f);
                std::fclose(f);
                if (std::string(tail, n).find(text) != std::string::npos)
                    return true;
            }
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0 && ::read(master, buffer, sizeof buffer) <= 0)
                return false;
        }
        return false;
    }
    // Reads the output until text appears or the time-out passes.
    bool wait_for(const std::string& text, int timeout_ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        char buffer[65536];
        for (;;) {
            std::size_t at = seen.find(text);
            if (at != std::string::npos) {
                seen.erase(0, at + text.size());
                return true;
            }
            if (seen.size() > text.size())
                seen.erase(0, seen.size() - text.size()); // keep a possible start
            if (std::chrono::steady_clock::now() >= until)
                return false;
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
    }
};

} // namespace bench
