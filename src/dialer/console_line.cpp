// A line typed at the keyboard with echo in the current window, for the
// file-name prompts of the transfers.
#include "dialer/dialer.hpp"
#include "dialer/windowed_console.hpp"

namespace dialer {

namespace {

void echo(char ch) {
    const char text[2] = {ch, '\0'};
    text_write(text);
}

} // namespace

int read_console_line(char* buffer, int maximum) {
    int count = 0;
    while (count < maximum) {
        const auto ch = static_cast<char>(wait_key() & 0xFF);
        if (ch == 27) {
            buffer[0] = 27;
            buffer[1] = '\0';
            return 1;
        }
        if (ch == 0 || ch == '\n' || ch == '\r')
            break;
        if (ch == '\b') {
            if (count > 0) {
                --count;
                text_write("\b ");
            }
        } else {
            buffer[count++] = ch;
        }
        echo(ch);
    }
    buffer[count] = '\0';
    return count;
}

} // namespace dialer
