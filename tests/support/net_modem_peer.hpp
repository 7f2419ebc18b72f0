// Test systems on loopback for the built-in modem: a telnet-speaking one
// (banner, echo, 0xFF both ways) and a raw one, each a thread serving one
// call at a time on 127.0.0.1.
#pragma once

#include "netmodem/net_modem.hpp"
#include "port/tty_port.hpp"
#include "support/pty_peer.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace testing_net {

// Waits, with a generous deadline, until the condition holds.
template <typename Condition> bool eventually(Condition condition, int timeout_ms = 10000) {
    return testing_pty::wait_until(condition, timeout_ms);
}

// COM1 is the built-in modem, started with these settings when it opens.
inline void com1_on_net_modem(netmodem::ModemSettings settings) {
    port::PortSettings ports;
    ports.com_paths[0] = "net";
    ports.open_net_modem = netmodem::net_modem_opener(std::move(settings));
    port::port_configure(std::move(ports));
}

inline sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A socket listening on 127.0.0.1 (port 0: any free one, stored back).
inline int listen_loopback(int* port, int backlog) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(*port);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// Connects to 127.0.0.1:port; a non-blocking connect may still be under way.
inline int connect_loopback(int port, bool blocking = true) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a = loopback(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && blocking) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes from a socket until text has come or the deadline passes.
inline std::string receive_until(int fd, const std::string& text) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

struct LoopbackSystem {
    int listener = -1;
    int port = 0;
    bool telnet = true;
    std::string banner = "Welcome to the test system\r\n";
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::atomic<int> ended{0};                                  // calls the modem hung up
    std::atomic<int> breaks{0};                                 // telnet BREAK commands received
    std::atomic<std::chrono::steady_clock::rep> answered_at{0}; // the last call
    std::string received; // data bytes of the last call, telnet undone
    std::thread thread;

    bool start(bool speak_telnet) {
        telnet = speak_telnet;
        listener = listen_loopback(&port, 4);
        if (listener < 0)
            return false;
        thread = std::thread([this] { serve(); });
        return true;
    }
    ~LoopbackSystem() {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close(listener);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }

    static void send_all(int fd, const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Data out: 0xFF doubled for telnet.
    std::string encode(const std::string& data) const {
        std::string out;
        for (char c : data) {
            out += c;
            if (telnet && static_cast<unsigned char>(c) == 0xFF)
                out += c;
        }
        return out;
    }

    void serve() {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            answered_at = std::chrono::steady_clock::now().time_since_epoch().count();
            ++calls;
            received.clear();
            talk(fd);
            ::close(fd);
            ++ended;
        }
    }

    void talk(int fd) {
        if (telnet)
            // WILL and DO BINARY, WILL SGA, WILL ECHO
            send_all(fd, std::string("\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x03\xFF\xFB\x01", 12));
        send_all(fd, banner); // as it stands: tests may put telnet commands in it
        int iac = 0;          // bytes of a telnet command still to skip
        bool after_iac = false;
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            unsigned char buffer[4096];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return; // the modem hung up
            std::string data;
            for (ssize_t i = 0; i < n; ++i) {
                unsigned char c = buffer[i];
                if (!telnet) {
                    data += static_cast<char>(c);
                } else if (iac > 0) {
                    --iac;
                } else if (after_iac) {
                    after_iac = false;
                    if (c == 0xFF)
                        data += static_cast<char>(c);
                    else if (c == 0xF3)
                        ++breaks;
                    else if (c >= 251 && c <= 254)
                        iac = 1; // WILL, WONT, DO, DONT and their option
                } else if (c == 0xFF) {
                    after_iac = true;
                } else {
                    data += static_cast<char>(c);
                }
            }
            received += data;
            if (received.find("BYE") != std::string::npos) {
                --ended; // the far side hangs up, not the modem
                return;
            }
            send_all(fd, encode(data));
        }
    }
};

// True once a socket listens on the loopback port (seen in /proc/net/tcp,
// so that nothing connects to find out).
inline bool port_listens(int port) {
    char port_hex[8];
    std::snprintf(port_hex, sizeof port_hex, ":%04X", port);
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    while (std::getline(tcp, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.size() > 5 && local.substr(local.size() - 5) == port_hex && state == "0A")
            return true;
    }
    return false;
}

// A far side played by a program: socat runs the command in the folder for
// one call, its output thrown away. Either it listens on a free loopback
// port, and the modem dials it as a raw system, or it calls the modem's
// listening port.
struct SocatSystem {
    pid_t pid = -1;
    int port = 0;

    // True once socat listens.
    bool start(const std::string& command, const std::string& folder) {
        ::close(listen_loopback(&port, 1));
        run("TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr", command, folder);
        return pid > 0 && eventually([&] { return port_listens(port); });
    }
    // Calls 127.0.0.1:number; true once socat runs.
    bool call(int number, const std::string& command, const std::string& folder) {
        port = number;
        run("TCP:127.0.0.1:" + std::to_string(number), command, folder);
        return pid > 0;
    }
    void run(const std::string& line, const std::string& command, const std::string& folder) {
        pid = testing_pty::spawn_program({"socat", line, "EXEC:" + command}, folder);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port); }
    // Waits for the call's program, and so socat, to end.
    bool wait_end(int timeout_ms) {
        bool ended =
            eventually([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, timeout_ms);
        if (ended)
            pid = -1;
        return ended;
    }
    ~SocatSystem() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace testing_net
