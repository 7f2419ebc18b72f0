/*
 * Parses colour strings into the normal, reverse and intense attributes and checks that the dialer
 * and the screen toolkit hold the same three values.
 */
#include "dialer/dialer_state.hpp"
#include "screen/toolkit_state.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ParseColorLetters, BuildsNormalReverseAndIntense) {
    // A plus adds 8 to its colour: R+ on B is 12 on 1, 0x1C, and W+ on B+ is 0x9F. Parts left out
    // count as 0, so "w/b" has reverse 0x00.
    const struct {
        const char* text;
        int normal, reverse, intense;
    } cases[] = {
        {"W,B,B,W", 0x17, 0x71, 0x1F},  {"w/b", 0x17, 0x00, 0x1F},
        {"R+,B", 0x1C, 0x00, 0x1C},     {"W+,B+", 0x9F, 0x00, 0x9F},
        {"", 0x00, 0x00, 0x08},         {"W,B,B,W,R", 0x17, 0x71, 0x1F},
        {"GR", 0x06, 0x00, 0x0E},       {"gr,,w+", 0x06, 0x0F, 0x0E},
        {"x W;/ b?", 0x17, 0x00, 0x1F}, {"WW", 0x07, 0x00, 0x0F},
        {nullptr, 0x00, 0x00, 0x08},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // Both sides start afresh, so a colour of the case before cannot hide a part that was not
        // set.
        dialer::reset_dialer();
        screen::reset_toolkit(dialer::toolkit_profile());
        dialer::parse_color_letters(c.text);
        EXPECT_EQ(dialer::normal_color(), c.normal);
        EXPECT_EQ(dialer::reverse_color(), c.reverse);
        EXPECT_EQ(dialer::intense_color(), c.intense);
        // The toolkit draws in the dialer's colours.
        EXPECT_EQ(screen::normal_attr(), c.normal);
        EXPECT_EQ(screen::reverse_attr(), c.reverse);
        EXPECT_EQ(screen::intense_attr(), c.intense);
    }
}

} // namespace
