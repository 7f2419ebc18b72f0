// The far end of the dialer's serial line for end-to-end tests: a Hayes
// modem that answers AT commands with OK and a dial with CONNECT, and once
// connected a remote host that sends what the test gives it and keeps what
// the user types.
#pragma once

#include "support/pty_peer.hpp"

#include <atomic>
#include <mutex>
#include <thread>

namespace e2e {

class ScriptedRemote {
  public:
    bool start(const char* tag) {
        if (!line.start(tag))
            return false;
        reader = std::thread([this] { serve(); });
        return true;
    }
    ~ScriptedRemote() { stop(); }

    void stop() {
        done = true;
        if (reader.joinable())
            reader.join();
    }

    const std::string& port_path() const { return line.port_path; }

    // The host (or the modem) sends bytes down the line.
    bool sends(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(write_mutex);
        return line.send(bytes);
    }

    // Everything the dialer has sent so far.
    std::string received() {
        std::lock_guard<std::mutex> lock(mutex);
        return all;
    }
    // Waits until what the dialer sent holds the text.
    bool got(const std::string& text, int timeout_ms = 5000) {
        return testing_pty::wait_until([&] { return received().find(text) != std::string::npos; },
                                       timeout_ms);
    }
    bool connected() const { return online; }

    // The line goes dead: the device of the dialer's port vanishes.
    void hang_up() {
        stop();
        line.kill_socat();
    }

  private:
    void serve() {
        std::string command;
        while (!done) {
            pollfd p{line.peer_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = ::read(line.peer_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            {
                std::lock_guard<std::mutex> lock(mutex);
                all.append(buffer, static_cast<std::size_t>(n));
            }
            if (online)
                continue;
            // Command mode: a CR ends each command.
            for (ssize_t i = 0; i < n && !online; ++i) {
                if (buffer[i] != '\r') {
                    command += buffer[i];
                    continue;
                }
                if (command.find("ATD") != std::string::npos) {
                    online = true;
                    sends("\r\nCONNECT 2400\r\n");
                } else if (command.find("AT") != std::string::npos) {
                    sends("\r\nOK\r\n");
                }
                command.clear();
            }
        }
    }

    testing_pty::PtyPeer line;
    std::thread reader;
    std::atomic<bool> done{false};
    std::atomic<bool> online{false};
    std::mutex mutex, write_mutex;
    std::string all;
};

} // namespace e2e
