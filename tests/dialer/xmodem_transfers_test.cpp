// The transfers as the terminal runs them: the modem window shows their
// progress, the name is typed at the keyboard.
#include "dialer_fixture.hpp"

#include "dialer/windowed_console.hpp"

TEST_F(Dialer, TransferProgressCountsInPlaceInTheModemWindow) {
    dialer::set_text_window(1, 2, 11, 77);
    dialer::text_write("\r\n<< Awaiting Block #: 0001");
    for (int block = 1; block <= 120; ++block)
        dialer::text_print("\b\b\b\b%4d", block);
    EXPECT_EQ(screen_row(2, 2, 77), "<< Awaiting Block #:  120");
}
