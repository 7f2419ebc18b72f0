// Expanding an address line or printer string: field references <n>, or
// <name> by the header record's field names, replaced by the fields of the
// record in hand, caret and backslash escapes turned into the bytes they
// stand for. Address lines expand into text (Unicode); printer codes into
// bytes, the line's own bytes as they are and the fields' characters in the
// charset of the output.
#include "label/address_block.hpp"

#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/record_text.hpp"
#include "screen/primitives.hpp"

#include <limits>
#include <string>

namespace label {

namespace {
// Reads what a field reference names and skips past its closing '>': a
// number as before, or else the name between the brackets, blanks around
// it dropped. Returns the field's number; 0 (nothing) when it names none.
long field_reference(const unsigned char*& s) {
    const char* after = nullptr;
    const char* text = reinterpret_cast<const char*>(s);
    long value = parse_long(text, &after);
    bool has_digits = false;
    for (const char* p = text; p < after; ++p)
        has_digits = has_digits || (*p >= '0' && *p <= '9');
    while (*s && *s != '>')
        ++s;
    if (!has_digits) {
        const unsigned char* first = reinterpret_cast<const unsigned char*>(text);
        const unsigned char* last = s;
        while (first < last && *first == ' ')
            ++first;
        while (last > first && last[-1] == ' ')
            --last;
        std::u32string name;
        for (const unsigned char* p = first; p < last; ++p)
            name += line_character(*p);
        value = name.empty() ? 0 : field_number(name);
    }
    if (*s == '>')
        ++s;
    return value;
}

// The expansion, written through a sink that takes the line's bytes and
// the fields' text and says when limit units are written.
template <typename Sink> void expand(Sink& out, char* source, int limit) {
    screen::trim_right(source);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    while (out.count < limit && *s) {
        unsigned char c = *s;
        if (c == '<') {
            ++s;
            long field = field_reference(s);
            if (field >= 1 && field <= field_count())
                for (const char32_t* f = field_text(static_cast<int>(field)); *f && out.count < limit;
                     ++f)
                    out.character(*f);
        } else if (c == '^') {
            if (!s[1])
                break;
            out.byte(static_cast<unsigned char>(s[1] & 0x1F));
            s += 2;
        } else if (c == '\\') {
            if (!s[1])
                break;
            unsigned value = 0;
            if (s[1] >= '0' && s[1] <= '9') {
                for (++s; *s >= '0' && *s <= '9' && value < 256; ++s)
                    value = value * 10 + (*s - '0');
                out.byte(static_cast<unsigned char>(value & 0xFF));
            } else if ((s[1] == 'x' || s[1] == 'X') && screen::hex_digit(s[2]) >= 0) {
                for (s += 2; screen::hex_digit(*s) >= 0 && value < 256; ++s)
                    value = value * 16 + static_cast<unsigned>(screen::hex_digit(*s));
                out.byte(static_cast<unsigned char>(value & 0xFF));
            } else {
                out.byte(s[1]);
                s += 2;
            }
        } else {
            out.byte(c);
            ++s;
        }
    }
}

struct TextSink {
    char32_t* out;
    int count = 0;
    void byte(unsigned char b) { out[count++] = line_character(b); }
    void character(char32_t c) { out[count++] = c; }
};

// The same, counting on past the limit: the length of the whole expansion
// with its trailing blanks and control characters cut, as a printed line's
// are. A NUL ends the line, as it ends the text.
struct MeasuringSink {
    char32_t* out;
    int limit;
    int count = 0;
    int whole = 0;
    bool ended = false;
    void character(char32_t c) {
        if (ended)
            return;
        if (c == U'\0') {
            ended = true;
            return;
        }
        if (count < limit)
            out[count] = c;
        ++count;
        if (c > U' ')
            whole = count;
    }
    void byte(unsigned char b) { character(line_character(b)); }
};

struct CodeSink {
    char* out;
    PrintCharset fields_in;
    int count = 0;      // units: bytes of the line, characters of the fields
    std::size_t at = 0; // bytes written
    void byte(unsigned char b) {
        out[at++] = static_cast<char>(b);
        ++count;
    }
    void character(char32_t c) {
        at += encode_character(fields_in, c, out + at);
        ++count;
    }
};
} // namespace

int expand_line(char32_t* out, char* source, int limit) {
    TextSink sink{out};
    expand(sink, source, limit);
    out[sink.count] = U'\0';
    return sink.count;
}

int expand_line(char32_t* out, char* source, int limit, int* whole) {
    MeasuringSink sink{out, limit};
    expand(sink, source, std::numeric_limits<int>::max());
    int written = sink.count < limit ? sink.count : limit;
    out[written] = U'\0';
    *whole = sink.whole;
    return written;
}

int expand_codes(char* out, char* source, int limit, PrintCharset fields_in) {
    CodeSink sink{out, fields_in};
    expand(sink, source, limit);
    out[sink.at] = '\0';
    return static_cast<int>(sink.at);
}

} // namespace label
