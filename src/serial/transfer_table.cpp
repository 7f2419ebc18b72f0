// The transfer-table engine.
#include "serial/private/transfer_table.hpp"

#include <cstdio>

namespace serial {

namespace {

// The row for a state and outcome, or nullptr.
const TransferRow* find_transfer_row(const TransferTable& table, int state_number, int outcome) {
    for (int i = 0; i < table.count; ++i)
        if (table.rows[i].state == state_number && table.rows[i].outcome == outcome)
            return &table.rows[i];
    return nullptr;
}

} // namespace

void run_transfer_table(const TransferCaller& caller, const TableRun& run) {
    int state_number = 0;
    int outcome = run.first_outcome;
    while (*caller.dialer_mode == run.running_mode) {
        const TransferRow* row = find_transfer_row(*run.table, state_number, outcome);
        if (!row) {
            // Every outcome of every action has its row; should one be
            // missing, the transfer ends cleanly rather than guessing.
            run.end_action(run.missing_row_argument);
            break;
        }
        outcome = row->action(row->argument);
        state_number = row->next;
        if (*caller.dialer_mode == run.running_mode && caller.key_waiting()) {
            int key = caller.read_key();
            if ((key & 0xFF) == 27)
                run.end_action(run.cancel_argument);
        }
    }
}

void transfer_vprint(const TransferCaller& caller, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    caller.print(text);
}

} // namespace serial
