// The engine every transfer on the serial line runs on: a table of rows
// (state, outcome, label, action, argument, next state). An action takes its
// row's argument and returns an outcome, which picks the next row together
// with the row's next state.
#pragma once

#include "serial/transfer_caller.hpp"

#include <cstdarg>
#include <cstdint>

namespace serial {

using TransferAction = int (*)(int argument);

struct TransferRow {
    int state;
    int outcome;
    const char* label; // what the row stands for; never shown
    TransferAction action;
    int argument;
    int next; // transfer_end once the action has ended the transfer
};
inline constexpr int transfer_end = -1;

struct TransferTable {
    const TransferRow* rows;
    int count;
};

// Runs the table from state 0 and the first outcome while *dialer_mode is
// running_mode. Between actions a waiting key is read: Esc runs
// end_action(cancel_argument), other keys are dropped. A state and outcome
// without a row runs end_action(missing_row_argument).
struct TableRun {
    const TransferTable* table;
    int first_outcome;
    DialerMode running_mode;
    TransferAction end_action;
    int cancel_argument;
    int missing_row_argument;
};
void run_transfer_table(const TransferCaller& caller, const TableRun& run);

// printf into the caller's current window, up to 511 characters.
void transfer_vprint(const TransferCaller& caller, const char* format, va_list args);

} // namespace serial
