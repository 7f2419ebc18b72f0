// Fuzzes address line expansion: the input's first line is the source line,
// each further line a field of the record in hand (at most a record's worth,
// as the data file gives them, each byte a character) and also the name the
// header record gives it. The line is expanded with each limit the program
// uses, as text and as printer codes in both charsets, into buffers of just
// the room promised followed by guard bytes; nothing may be written past the
// terminator, and the result must be the expansion the rules give, worked
// out here.
#include "fuzz_support.hpp"

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr unsigned char guard_byte = 0xA5;
constexpr int guard_size = 16;

// Fills the field table the way split_fields leaves it: texts in the split
// buffer, each ended by a NUL; the header's names are the same texts.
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
        if (fill + length + 1 > label::record_capacity + 1)
            break;
        for (std::size_t i = 0; i < length; ++i)
            m.split[fill + i] = m.names_split[fill + i] = data[start + i];
        m.split[fill + length] = m.names_split[fill + length] = U'\0';
        m.fields[m.field_count] = m.split + fill;
        m.field_lengths[m.field_count] = static_cast<int>(length);
        m.names[m.field_count++] = m.names_split + fill;
        fill += length + 1;
        start = end + 1;
    }
    m.name_count = m.field_count;
}

char32_t fold(char32_t c) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), unicode));
}

// The field the header names so, in any case; 0 for none.
long named_field(const std::u32string& name) {
    for (int i = 1; i <= label::field_count(); ++i) {
        std::u32string field = label::field_text(i);
        if (field.size() == name.size() &&
            std::equal(field.begin(), field.end(), name.begin(),
                       [](char32_t a, char32_t b) { return fold(a) == fold(b); }))
            return i;
    }
    return 0;
}

char32_t line_character(unsigned char b) {
    return b < 0x80 ? b : host::cp437_glyph[b];
}

int hex_value(char c) {
    static const char digits[] = "0123456789abcdef";
    const char* at = c ? std::strchr(digits, std::tolower(static_cast<unsigned char>(c))) : nullptr;
    return at ? static_cast<int>(at - digits) : -1;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A piece of an expansion: a byte of the line (an escape's or its own), or
// a character of a field.
struct Piece {
    bool from_field;
    char32_t value;
};

// The expansion worked out here from the line's rules, for a source already
// trimmed: field references by number or by name, caret and backslash
// escapes, other characters as they stand, at most limit pieces.
std::vector<Piece> expected_expansion(const std::string& source, int limit) {
    const std::size_t most = static_cast<std::size_t>(limit);
    const std::size_t size = source.size();
    std::vector<Piece> out;
    auto byte = [&out](char c) { out.push_back({false, static_cast<unsigned char>(c)}); };
    std::size_t i = 0;
    while (out.size() < most && i < size) {
        char c = source[i];
        if (c == '<') {
            std::size_t from = ++i;
            while (i < size && source[i] == ' ')
                ++i;
            bool negative = i < size && source[i] == '-';
            if (i < size && (source[i] == '-' || source[i] == '+'))
                ++i;
            long n = 0;
            bool digits = false;
            for (; i < size && is_digit(source[i]); ++i, digits = true)
                n = std::min(n * 10 + (source[i] - '0'), 1000000L); // past any field
            std::size_t close = source.find('>', i);
            std::size_t inner_end = close == std::string::npos ? size : close;
            i = close == std::string::npos ? size : close + 1;
            if (negative)
                n = -n;
            if (!digits) {
                std::size_t first = source.find_first_not_of(' ', from);
                std::size_t last = source.find_last_not_of(' ', inner_end - 1);
                std::u32string name;
                if (first != std::string::npos && first < inner_end && inner_end > 0)
                    for (std::size_t k = first; k <= last && k < inner_end; ++k)
                        name += line_character(static_cast<unsigned char>(source[k]));
                n = name.empty() ? 0 : named_field(name);
            }
            if (n >= 1 && n <= label::field_count())
                for (const char32_t* f = label::field_text(static_cast<int>(n));
                     *f && out.size() < most; ++f)
                    out.push_back({true, *f});
        } else if (c == '^' || c == '\\') {
            if (i + 1 == size)
                break;
            char next = source[i + 1];
            unsigned value = 0;
            if (c == '^') {
                byte(static_cast<char>(next & 0x1F));
                i += 2;
            } else if (is_digit(next)) {
                for (++i; i < size && is_digit(source[i]) && value < 256; ++i)
                    value = value * 10 + static_cast<unsigned>(source[i] - '0');
                byte(static_cast<char>(value & 0xFF));
            } else if ((next == 'x' || next == 'X') && i + 2 < size &&
                       hex_value(source[i + 2]) >= 0) {
                for (i += 2; i < size && hex_value(source[i]) >= 0 && value < 256; ++i)
                    value = value * 16 + static_cast<unsigned>(hex_value(source[i]));
                byte(static_cast<char>(value & 0xFF));
            } else {
                byte(next);
                i += 2;
            }
        } else {
            byte(c);
            ++i;
        }
    }
    return out;
}

// The source in a buffer of its own size, so that reading past its end is
// caught too; checked to be trimmed in place after each expansion.
struct Source {
    std::string text;
    std::unique_ptr<char[]> buffer;
    explicit Source(const std::string& s) : text(s), buffer(new char[s.size() + 1]) {
        std::memcpy(buffer.get(), s.c_str(), s.size() + 1);
    }
    void check_trimmed() const {
        // The stored line loses its trailing blanks and control characters;
        // bytes of 80h and above are code page 437 letters and stay.
        std::string trimmed = text;
        while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ')
            trimmed.pop_back();
        fuzz::require(trimmed == buffer.get(), "the source line is trimmed in place");
    }
    std::string trimmed() const { return buffer.get(); }
};

template <typename T> void require_guarded(const T* out, std::size_t used, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    for (std::size_t i = used * sizeof(T); i < size * sizeof(T); ++i)
        fuzz::require(bytes[i] == guard_byte, "nothing written past the terminator");
}

void expand_text(const std::string& source, int limit) {
    Source in(source);
    const std::size_t out_size = static_cast<std::size_t>(limit) + 1 + guard_size;
    std::unique_ptr<char32_t[]> out(new char32_t[out_size]);
    std::memset(out.get(), guard_byte, out_size * sizeof(char32_t));
    int n = label::expand_line(out.get(), in.buffer.get(), limit);
    fuzz::require(n >= 0 && n <= limit, "the length is within the limit");
    fuzz::require(out[static_cast<std::size_t>(n)] == U'\0', "the text is terminated at its length");
    require_guarded(out.get(), static_cast<std::size_t>(n) + 1, out_size);
    in.check_trimmed();
    std::u32string expected;
    for (Piece p : expected_expansion(in.trimmed(), limit))
        expected += p.from_field ? p.value : line_character(static_cast<unsigned char>(p.value));
    fuzz::require(expected == std::u32string(out.get(), static_cast<std::size_t>(n)),
                  "the line expands as its rules say");
}

void expand_codes(const std::string& source, int limit, label::PrintCharset charset) {
    Source in(source);
    const std::size_t room = 4 * static_cast<std::size_t>(limit) + 1;
    const std::size_t out_size = room + guard_size;
    std::unique_ptr<char[]> out(new char[out_size]);
    std::memset(out.get(), guard_byte, out_size);
    int n = label::expand_codes(out.get(), in.buffer.get(), limit, charset);
    fuzz::require(n >= 0 && static_cast<std::size_t>(n) < room, "the bytes fit the room promised");
    fuzz::require(out[static_cast<std::size_t>(n)] == '\0', "the codes are terminated");
    require_guarded(out.get(), static_cast<std::size_t>(n) + 1, out_size);
    in.check_trimmed();
    std::string expected;
    for (Piece p : expected_expansion(in.trimmed(), limit)) {
        char bytes[4];
        if (!p.from_field) {
            expected += static_cast<char>(p.value);
        } else if (charset == label::PrintCharset::utf8) {
            expected.append(bytes, static_cast<std::size_t>(host::utf8_encode(p.value, bytes)));
        } else {
            int code = host::cp437_from_unicode(p.value);
            expected += static_cast<char>(code < 0 ? '?' : code);
        }
    }
    fuzz::require(expected == std::string(out.get(), static_cast<std::size_t>(n)),
                  "the printer codes expand as their rules say");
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
        label::merge_file().field_count = label::merge_file().name_count = 0;

    // Label lines, envelope lines, printer strings.
    for (int limit : {37, 78, 80}) {
        expand_text(source, limit);
        expand_codes(source, limit, label::PrintCharset::cp437);
        expand_codes(source, limit, label::PrintCharset::utf8);
    }
    label::reset_merge_file();
    return 0;
}
