// The transfer-table engine of the XModem sender and receiver, and what
// else both use: their state, the ending messages, the name prompt and the
// line setting for a transfer.
#include "serial/private/xmodem_engine.hpp"

#include "serial/private/transfer_line.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace serial {

namespace {

XmodemState state;

// A text's position is its message number, so the order must stay in step with the message
// constants.
constexpr const char* message_texts[] = {
    "Terminated by user",
    "Cancel Received",
    "No initial NAK/CRC received",
    "Problem reading disk file",
    "File successfully transferred",
    "Retries exhausted by NAK's and/or timeouts",
    "Problem Reading/Writing to comm port",
    "Problem writing disk file",
};

} // namespace

XmodemState& xmodem_state() {
    return state;
}

void xmodem_reset() {
    state.sender.file.close();
    state.receiver.file.close();
    state = XmodemState{};
}

const char* transfer_message_text(int message) {
    constexpr int count = sizeof message_texts / sizeof message_texts[0];
    return message >= 0 && message < count ? message_texts[message] : "";
}

int run_transfer(const XmodemCaller& caller, const TransferSetup& setup) {
    // Set before the first print, because the helpers below reach the user through it; they may
    // only be called until it is cleared again.
    state.caller = &caller;
    xmodem_print("%s", setup.cancel_line);
    xmodem_print("%s", setup.wait_line);
    // The prompt's result is the outcome the table looks up in state 0. For the receiver 0 starts
    // the transfer, 1 asks again and 2 ends it.
    int outcome = setup.prompt(0);
    run_transfer_table(caller, TableRun{setup.table, outcome, setup.mode, setup.end_action,
                                        message_terminated, message_comm_problem});
    state.caller = nullptr;
    return 0;
}

void xmodem_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    transfer_vprint(xmodem_caller(), format, args);
    va_end(args);
}

void xmodem_show_count(long long count) {
    char text[48];
    // Backspaces over the count shown before: after a width of 4, block 12 prints four backspaces
    // and "  12". The limit of 32 leaves 16 bytes of the buffer for the number and its terminator.
    int back = state.count_width < 32 ? state.count_width : 32;
    for (int i = 0; i < back; ++i)
        text[i] = '\b';
    int width =
        std::snprintf(text + back, sizeof text - static_cast<std::size_t>(back), "%4lld", count);
    state.count_width = width;
    xmodem_caller().print(text);
}

// name must have room for xmodem_name_capacity + 1 bytes, since that many are copied whatever was
// typed. False for an empty line or Esc (27), which the receiver takes as an abort.
bool xmodem_ask_name(const char* prompt, char* name) {
    xmodem_print("%s", prompt);
    char typed[xmodem_name_capacity + 2] = {};
    xmodem_caller().read_line(typed, xmodem_name_capacity);
    typed[xmodem_name_capacity] = '\0';
    std::memcpy(name, typed, xmodem_name_capacity + 1);
    return name[0] != '\0' && name[0] != 27;
}

void xmodem_send_cancel() {
    const unsigned char cancel[] = {xmodem_can, xmodem_can};
    serial_write(cancel, sizeof cancel);
}

void xmodem_line_for_transfer(LineSetting* saved) {
    transfer_line_begin(xmodem_caller().port, saved);
}

// Call this after the last byte is written: the line is drained first, then gets its old setting
// back.
void xmodem_line_restore(const LineSetting& saved) {
    transfer_line_end(xmodem_caller().port, saved);
}

long xmodem_line_speed() {
    std::uint32_t speed = current_line().speed;
    // Never 0, because the receiver divides by this speed to work out its waits.
    return speed != 0 ? static_cast<long>(speed) : 1200;
}

} // namespace serial
