// COM1 on the built-in modem for the transfer benchmarks: a raw system
// dialed from a phone book in a scratch folder.
#pragma once

#include "serial/serial_port.hpp"
#include "support/net_modem_peer.hpp"

#include <chrono>
#include <fstream>
#include <string>

namespace bench {

// True at CONNECT; what follows it is left for the transfer.
inline bool call_far_side(const std::string& folder, const testing_net::SocatSystem& far_side) {
    std::string book = folder + "/phonebook";
    std::ofstream(book) << "555-0100 " << far_side.address() << " raw\n";
    testing_net::com1_on_net_modem({book, "", ""});
    serial::serial_reset();
    if (serial::serial_open(1, 0) != serial::open_ok)
        return false;
    const char dial[] = "ATE0DT555-0100\r";
    serial::serial_write(dial, sizeof dial - 1);
    std::string said;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (said.find("CONNECT\r\n") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        unsigned char b = 0;
        int n = 1;
        serial::serial_read_timed(&n, &b, 100);
        if (n == 1)
            said += static_cast<char>(b);
    }
    return said.find("CONNECT\r\n") != std::string::npos;
}

} // namespace bench
