// The program's terminal on a fresh pseudo-terminal of a chosen type and
// size. The test types into the other end and reads what the program sends
// there, which a thread collects.
#pragma once

#include "host/terminal.hpp"

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testing_terminal {

class ProgramTerminal {
  public:
    // Opens the pseudo-terminal and takes it as the program's terminal of
    // type term; the result of terminal_start_on.
    int start(const char* term, int rows = 25, int cols = 80) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
        int slave_fd = -1;
        if (::openpty(&master_, &slave_fd, nullptr, nullptr, &size) != 0)
            return -1;
        slave_ = ::fdopen(slave_fd, "r+");
        reader_ = std::thread([this] { collect(); });
        ::setenv("TERM", term, 1);
        return host::terminal_start_on(slave_, slave_);
    }
    ~ProgramTerminal() {
        host::terminal_stop();
        if (slave_)
            std::fclose(slave_); // the reader then meets the end of the line
        if (reader_.joinable())
            reader_.join();
        if (master_ >= 0)
            ::close(master_);
    }

    void type(const std::string& bytes) {
        if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
    }
    // The terminal window takes a new size, and the program hears of it as
    // from its controlling terminal.
    void resize(int rows, int cols) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(cols), 0, 0};
        ::ioctl(master_, TIOCSWINSZ, &size);
        std::raise(SIGWINCH);
    }
    // Waits until the text has arrived since the last forget().
    bool wait_for_output(const std::string& text, int timeout_ms = 10000) {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                 [&] { return output_.find(text) != std::string::npos; });
    }
    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        output_.clear();
    }
    // Runs the action on the reader's thread once the text has arrived.
    void when_output(const std::string& text, std::function<void()> action) {
        std::lock_guard<std::mutex> lock(mutex_);
        trigger_text_ = text;
        trigger_ = std::move(action);
    }

  private:
    void collect() {
        char buffer[4096];
        for (;;) {
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return;
            std::function<void()> fire;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buffer, static_cast<std::size_t>(n));
                if (trigger_ && output_.find(trigger_text_) != std::string::npos)
                    fire = std::move(trigger_), trigger_ = nullptr;
            }
            arrived_.notify_all();
            if (fire)
                fire();
        }
    }

    int master_ = -1;
    std::FILE* slave_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string output_;
    std::string trigger_text_;
    std::function<void()> trigger_;
};

} // namespace testing_terminal
