// The terminal's watch for a ZModem sender's start.
#include "serial/zmodem_autostart.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds the pieces in turn: the piece and the count where the start was
// complete, or -1 for none.
std::vector<int> watch(const std::vector<std::string>& pieces) {
    serial::AutostartWatch w;
    std::vector<int> seen;
    for (const std::string& p : pieces)
        seen.push_back(serial::zmodem_autostart_seen(
            w, reinterpret_cast<const unsigned char*>(p.data()), static_cast<int>(p.size())));
    return seen;
}

const std::string zrqinit = "**\x18"
                            "B00000000000000\r\x8a\x11";

TEST(ZmodemAutostart, SeesTheSendersStartWhereverTheReadsCutIt) {
    const struct {
        std::vector<std::string> pieces;
        std::vector<int> seen;
    } cases[] = {
        {{"rz\r" + zrqinit}, {9}},
        {{"rz\r*", "*\x18", "B0", "0000"}, {-1, -1, -1, 1}},
        {{"***\x18"
          "B00"},
         {7}},
        {{"**\x18"
          "B01000000"},
         {-1}}, // a receiver's ZRINIT starts nothing
        {{"* *\x18"
          "B00"},
         {-1}},
        {{"**\x18"
          "A00"},
         {-1}},
        {{"**\x18"
          "B0",
          "x0", zrqinit},
         {-1, -1, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(watch(c.pieces), c.seen) << c.pieces[0];
}

} // namespace
