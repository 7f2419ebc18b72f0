// Fuzzes address line expansion: the input's first line is the source line,
// each further line a field of the record in hand (at most a record's worth,
// as the data file gives them). The line is expanded with each limit the
// program uses into a buffer of limit + 1 bytes followed by guard bytes;
// nothing may be written past the terminator, and the result must be the
// expansion the rules give, worked out here.
#include "fuzz_support.hpp"

#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr unsigned char guard_byte = 0xA5;
constexpr int guard_size = 16;

// Fills the field table the way split_record leaves it: texts in the split
// buffer, each ended by a NUL.
void set_fields(const std::uint8_t* data, std::size_t size) {
    label::MergeFile& m = label::merge_file();
    std::size_t fill = 0;
    std::size_t start = 0;
    m.field_count = 0;
    while (start < size && m.field_count < label::max_fields) {
        std::size_t end = start;
        while (end < size && data[end] != '\n' && data[end] != '\0')
            ++end;
        std::size_t length = end - start;
        if (fill + length + 1 > sizeof m.split)
            break;
        std::memcpy(m.split + fill, data + start, length);
        m.split[fill + length] = '\0';
        m.fields[m.field_count++] = m.split + fill;
        fill += length + 1;
        start = end + 1;
    }
}

int hex_value(char c) {
    static const char digits[] = "0123456789abcdef";
    const char* at = c ? std::strchr(digits, std::tolower(static_cast<unsigned char>(c))) : nullptr;
    return at ? static_cast<int>(at - digits) : -1;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The expansion worked out here from the line's rules, for a source already
// trimmed: field references, caret and backslash escapes, other characters
// as they stand, at most limit characters.
std::string expected_expansion(const std::string& source, int limit) {
    const std::size_t most = static_cast<std::size_t>(limit);
    const std::size_t size = source.size();
    std::string out;
    std::size_t i = 0;
    while (out.size() < most && i < size) {
        char c = source[i];
        if (c == '<') {
            ++i;
            while (i < size && source[i] == ' ')
                ++i;
            bool negative = i < size && source[i] == '-';
            if (i < size && (source[i] == '-' || source[i] == '+'))
                ++i;
            long n = 0;
            for (; i < size && is_digit(source[i]); ++i)
                n = std::min(n * 10 + (source[i] - '0'), 1000000L); // past any field
            std::size_t close = source.find('>', i);
            i = close == std::string::npos ? size : close + 1;
            if (negative)
                n = -n;
            if (n >= 1 && n <= label::field_count())
                for (const char* f = label::field_text(static_cast<int>(n));
                     *f && out.size() < most; ++f)
                    out += *f;
        } else if (c == '^' || c == '\\') {
            if (i + 1 == size)
                break;
            char next = source[i + 1];
            unsigned value = 0;
            if (c == '^') {
                out += static_cast<char>(next & 0x1F);
                i += 2;
            } else if (is_digit(next)) {
                for (++i; i < size && is_digit(source[i]) && value < 256; ++i)
                    value = value * 10 + static_cast<unsigned>(source[i] - '0');
                out += static_cast<char>(value & 0xFF);
            } else if ((next == 'x' || next == 'X') && i + 2 < size &&
                       hex_value(source[i + 2]) >= 0) {
                for (i += 2; i < size && hex_value(source[i]) >= 0 && value < 256; ++i)
                    value = value * 16 + static_cast<unsigned>(hex_value(source[i]));
                out += static_cast<char>(value & 0xFF);
            } else {
                out += next;
                i += 2;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

void expand_with_limit(const std::string& source, int limit) {
    // The source sits in a buffer of its own size, so reading past its end
    // is caught too.
    std::unique_ptr<char[]> in(new char[source.size() + 1]);
    std::memcpy(in.get(), source.c_str(), source.size() + 1);
    const std::size_t out_size = static_cast<std::size_t>(limit) + 1 + guard_size;
    std::unique_ptr<unsigned char[]> out(new unsigned char[out_size]);
    std::memset(out.get(), guard_byte, out_size);

    int n = label::expand_line(reinterpret_cast<char*>(out.get()), in.get(), limit);
    fuzz::require(n >= 0 && n <= limit, "the length is within the limit");
    fuzz::require(out[static_cast<std::size_t>(n)] == '\0', "the text is terminated at its length");
    for (std::size_t i = static_cast<std::size_t>(n) + 1; i < out_size; ++i)
        fuzz::require(out[i] == guard_byte, "nothing written past the terminator");

    // The stored line loses its trailing blanks and control characters;
    // bytes of 80h and above are code page 437 letters and stay.
    std::string trimmed = source;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ')
        trimmed.pop_back();
    fuzz::require(trimmed == in.get(), "the source line is trimmed in place");
    std::string expected = expected_expansion(trimmed, limit);
    fuzz::require(expected ==
                      std::string(reinterpret_cast<char*>(out.get()), static_cast<std::size_t>(n)),
                  "the line expands as its rules say");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t end = 0;
    while (end < size && data[end] != '\n')
        ++end;
    std::string source(reinterpret_cast<const char*>(data), end);
    source = source.substr(0, source.find('\0'));
    if (end < size)
        set_fields(data + end + 1, size - end - 1);
    else
        label::merge_file().field_count = 0;

    // Label lines, envelope lines, printer strings.
    for (int limit : {37, 78, 80})
        expand_with_limit(source, limit);
    label::reset_merge_file();
    return 0;
}
