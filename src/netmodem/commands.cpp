// The built-in modem's command interpreter: the Hayes command set as far
// as a modem on the network can use it.
#include "netmodem/private/commands.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace netmodem {

namespace {

constexpr std::uint8_t factory_registers[] = {
    0,  // S0 rings before answering (0: never)
    0,  // S1 rings counted
    43, // S2 escape character '+'
    13, // S3 end of line
    10, // S4 line feed
    8,  // S5 backspace
    2,  // S6 wait for dial tone, seconds
    50, // S7 wait for carrier, seconds
    2,  // S8 comma pause, seconds
    6,  // S9 carrier detect, tenths
    14, // S10 carrier loss, tenths
    95, // S11 tone duration, ms
    50, // S12 escape guard time, fiftieths of a second
};

const char* const result_words[] = {
    "OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "", "", "BUSY", "NO ANSWER",
};

// Commands that a modem on the network accepts and ignores: speaker,
// result set, line and signalling choices.
bool ignored_command(char c) {
    return std::strchr("BLMNPTWXY", c) != nullptr;
}
bool ignored_ampersand(char c) {
    return std::strchr("CDKSW", c) != nullptr;
}

// Reads decimal digits at *p; -1 when there are none.
int read_number(const char*& p) {
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return -1;
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (value < 1000)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

void add_info(CommandOutcome& out, const char* text) {
    std::size_t used = std::strlen(out.info);
    std::snprintf(out.info + used, sizeof out.info - used, "%s%s", used ? "\n" : "", text);
}

CommandOutcome error_outcome() {
    CommandOutcome out;
    out.result = ModemResult::error;
    return out;
}

// E, V, Q: a flag set by 0 or 1 (no digit is 0).
bool set_flag(bool& flag, int value) {
    if (value > 1)
        return false;
    flag = value == 1;
    return true;
}

} // namespace

void modem_registers_reset(ModemRegisters& r) {
    std::memset(r.s, 0, sizeof r.s);
    std::memcpy(r.s, factory_registers, sizeof factory_registers);
    r.echo = true;
    r.verbose = true;
    r.quiet = false;
}

int answer_wait_ms(const ModemRegisters& r) {
    return r.s[7] * 1000;
}

int guard_time_ms(const ModemRegisters& r) {
    return r.s[12] * 20;
}

CommandOutcome run_command_line(ModemRegisters& r, const char* line) {
    CommandOutcome out;
    const char* p = line;
    while (*p) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
        if (c == ' ')
            continue;
        int value;
        switch (c) {
        case 'D':
            std::snprintf(out.dial, sizeof out.dial, "%s", p);
            out.action = ModemAction::dial;
            out.result = ModemResult::none;
            return out;
        case 'A':
            out.action = ModemAction::answer;
            out.result = ModemResult::none;
            return out;
        case 'O':
            read_number(p);
            out.action = ModemAction::online;
            out.result = ModemResult::none;
            return out;
        case 'Z':
            read_number(p);
            modem_registers_reset(r);
            out.action = ModemAction::reset;
            return out;
        case 'E':
            if (!set_flag(r.echo, read_number(p)))
                return error_outcome();
            break;
        case 'V':
            if (!set_flag(r.verbose, read_number(p)))
                return error_outcome();
            break;
        case 'Q':
            if (!set_flag(r.quiet, read_number(p)))
                return error_outcome();
            break;
        case 'H':
            value = read_number(p);
            if (value > 1)
                return error_outcome();
            if (value <= 0)
                out.action = ModemAction::hang_up;
            break;
        case 'I': {
            value = read_number(p);
            if (value > 9)
                return error_outcome();
            add_info(out, value == 3 ? "NETWORK MODEM 1.0" : "NETWORK MODEM");
            break;
        }
        case 'S': {
            int reg = read_number(p);
            if (reg < 0 || reg >= modem_register_count)
                return error_outcome();
            if (*p == '?') {
                ++p;
                char text[8];
                std::snprintf(text, sizeof text, "%03d", r.s[reg]);
                add_info(out, text);
            } else if (*p == '=') {
                ++p;
                value = read_number(p);
                if (value < 0)
                    value = 0;
                if (value > 255)
                    return error_outcome();
                r.s[reg] = static_cast<std::uint8_t>(value);
            } else {
                return error_outcome();
            }
            break;
        }
        case '&': {
            char what = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            if (what == 0)
                return error_outcome();
            ++p;
            value = read_number(p);
            if (what == 'F') {
                if (value > 0)
                    return error_outcome();
                modem_registers_reset(r);
            } else if (!ignored_ampersand(what)) {
                return error_outcome();
            }
            break;
        }
        default:
            if (!ignored_command(c))
                return error_outcome();
            read_number(p);
            break;
        }
    }
    return out;
}

CollectResult collect_command_byte(CommandCollector& c, const ModemRegisters& r,
                                   unsigned char byte) {
    if (!c.in_line) {
        unsigned char upper = static_cast<unsigned char>(std::toupper(byte));
        if (c.after_a && upper == 'T') {
            c.in_line = true;
            c.after_a = false;
            c.overflow = false;
            c.length = 0;
            c.line[0] = 0;
        } else if (c.after_a && byte == '/') {
            c.after_a = false;
            std::memcpy(c.line, c.last, sizeof c.line);
            return CollectResult::line;
        } else {
            c.after_a = upper == 'A';
        }
        return CollectResult::more;
    }
    if (byte == r.s[3]) {
        c.in_line = false;
        c.line[c.length] = 0;
        if (c.overflow)
            return CollectResult::too_long;
        std::memcpy(c.last, c.line, sizeof c.last);
        return CollectResult::line;
    }
    if (byte == r.s[5]) {
        if (c.length > 0)
            --c.length;
        return CollectResult::more;
    }
    if (byte < 0x20 || byte == 0x7F)
        return CollectResult::more;
    if (c.length < command_line_capacity)
        c.line[c.length++] = static_cast<char>(byte);
    else
        c.overflow = true;
    return CollectResult::more;
}

std::size_t format_result(const ModemRegisters& r, ModemResult result, char* out,
                          std::size_t size) {
    int n = 0;
    if (result == ModemResult::none || r.quiet)
        out[0] = 0;
    else if (r.verbose)
        n = std::snprintf(out, size, "%c%c%s%c%c", r.s[3], r.s[4],
                          result_words[static_cast<int>(result)], r.s[3], r.s[4]);
    else
        n = std::snprintf(out, size, "%d%c", static_cast<int>(result), r.s[3]);
    if (n < 0)
        return 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

std::size_t format_info(const ModemRegisters& r, const char* text, char* out, std::size_t size) {
    int n = r.verbose ? std::snprintf(out, size, "%c%c%s%c%c", r.s[3], r.s[4], text, r.s[3], r.s[4])
                      : std::snprintf(out, size, "%s%c%c", text, r.s[3], r.s[4]);
    if (n < 0)
        return 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size - 1;
}

} // namespace netmodem
