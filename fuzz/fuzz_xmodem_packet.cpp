// The XModem packet reader: the bytes that follow an SOH, judged in both
// check modes against every expected block number the input's first byte
// may give. A packet taken as new must carry the expected number, its
// complement and a check that matches its data; a repeat must carry the
// number before; nothing is read past the packet.
#include "fuzz_support.hpp"
#include "serial/xmodem_packet.hpp"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    std::uint8_t expected = data[0];
    ++data;
    --size;
    for (bool crc : {true, false}) {
        std::size_t body = static_cast<std::size_t>(serial::xmodem_body_size(crc));
        // Exactly the packet's size, so that the address checks catch any
        // read past it.
        std::vector<unsigned char> packet(body, 0);
        std::memcpy(packet.data(), data, size < body ? size : body);
        int verdict = serial::xmodem_judge_packet(packet.data(), crc, expected);
        bool complement = packet[1] == static_cast<std::uint8_t>(255 - packet[0]);
        serial::XmodemCheck check = serial::xmodem_block_check(packet.data() + 2, crc);
        const unsigned char* sent = packet.data() + 2 + serial::xmodem_data_size;
        bool matches = crc ? (sent[0] << 8 | sent[1]) == check.crc : sent[0] == check.sum;
        switch (verdict) {
        case serial::packet_new:
            fuzz::require(complement && packet[0] == expected && matches,
                          "a new packet has its number, complement and check");
            break;
        case serial::packet_repeat:
            fuzz::require(complement && packet[0] == static_cast<std::uint8_t>(expected - 1),
                          "a repeat is the block before");
            break;
        case serial::packet_bad_check:
            fuzz::require(complement && packet[0] == expected && !matches,
                          "a check mismatch is the expected block with a wrong check");
            break;
        case serial::packet_bad_header:
            fuzz::require(!complement || (packet[0] != expected &&
                                          packet[0] != static_cast<std::uint8_t>(expected - 1)),
                          "a bad header is a wrong complement or number");
            break;
        default:
            fuzz::require(false, "a verdict of the four");
        }
        // Sealing a block and judging it gives it back as new.
        unsigned char sealed[serial::xmodem_packet_size_crc] = {};
        std::memcpy(sealed + 3, packet.data() + 2, serial::xmodem_data_size);
        serial::xmodem_seal_packet(sealed, expected, crc);
        fuzz::require(serial::xmodem_judge_packet(sealed + 1, crc, expected) == serial::packet_new,
                      "a sealed packet is accepted");
    }
    return 0;
}
