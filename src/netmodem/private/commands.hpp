// The built-in modem's command state: S-registers and flags, the command
// line collector, and the interpreter of one command line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netmodem {

// Result codes, numeric value as V0 sends them.
enum class ModemResult : int {
    none = -1, // the action gives its result later
    ok = 0,
    connect = 1,
    ring = 2,
    no_carrier = 3,
    error = 4,
    busy = 7,
    no_answer = 8,
};

inline constexpr int modem_register_count = 32;
inline constexpr int command_line_capacity = 40; // characters after AT

struct ModemRegisters {
    std::uint8_t s[modem_register_count];
    bool echo;    // E1
    bool verbose; // V1
    bool quiet;   // Q1
};

// Factory settings (ATZ, AT&F).
void modem_registers_reset(ModemRegisters& r);
// A register's value in milliseconds: S7 (seconds) and S12 (fiftieths).
int answer_wait_ms(const ModemRegisters& r);
int guard_time_ms(const ModemRegisters& r);

enum class ModemAction { none, dial, answer, hang_up, online, reset };

struct CommandOutcome {
    ModemResult result = ModemResult::ok;
    ModemAction action = ModemAction::none;
    char dial[command_line_capacity + 1] = {}; // the dial string after D
    char info[96] = {};                        // lines to send before the result
};

// Carries out the command line that followed AT (no CR). Commands run in
// order; D, A, O and Z end the line. An unknown command gives ERROR and
// stops there.
CommandOutcome run_command_line(ModemRegisters& r, const char* line);

// Collects command lines from the bytes the computer sends in command
// state: characters before AT are ignored, S5 deletes, S3 ends the line,
// A/ repeats the last one.
struct CommandCollector {
    bool after_a = false;
    bool in_line = false;
    bool overflow = false;
    int length = 0;
    char line[command_line_capacity + 1] = {};
    char last[command_line_capacity + 1] = {};
};

enum class CollectResult { more, line, too_long };

// Takes one byte. On line or too_long, the collector's line holds the
// command line (cut to its capacity).
CollectResult collect_command_byte(CommandCollector& c, const ModemRegisters& r,
                                   unsigned char byte);

// The text the modem sends for a result, in the registers' form (V1
// words framed by CR LF, V0 digits and CR). Empty with Q1 or for none.
// The count written, at most size - 1, terminated.
std::size_t format_result(const ModemRegisters& r, ModemResult result, char* out, std::size_t size);
// An information line (S-register value, identification), framed as V1 or
// V0 wants it.
std::size_t format_info(const ModemRegisters& r, const char* text, char* out, std::size_t size);

} // namespace netmodem
