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

#include <algorithm>
#include <string>

namespace label {

namespace {
// Reads what a field reference names and skips past its closing '>': a
// number as before, or else the name between the brackets, blanks around
// it dropped. Returns the field's number; 0 (nothing) when it names none.
long field_reference(const unsigned char*& s) {
    // The common form first: digits right up to the '>'.
    if (*s >= '0' && *s <= '9') {
        const unsigned char* p = s;
        long value = 0;
        for (; *p >= '0' && *p <= '9' && value < 100000; ++p)
            value = value * 10 + (*p - '0');
        if (*p == '>') {
            s = p + 1;
            return value;
        }
    }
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
// the fields' texts and says when it is full.
template <typename Sink> void expand(Sink& out, char* source) {
    screen::trim_right(source);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    while (!out.full() && *s) {
        unsigned char c = *s;
        if (c == '<') {
            ++s;
            long field = field_reference(s);
            if (field >= 1 && field <= max_fields)
                out.field(static_cast<int>(field));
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

// At most limit characters; a NUL from an escape ends the text there.
struct TextSink {
    char32_t* out;
    int limit;
    int count = 0;
    bool full() const { return count >= limit; }
    void byte(unsigned char b) { out[count++] = line_character(b); }
    void field(int n) {
        std::u32string_view f = field_view(n);
        std::size_t take = std::min(f.size(), static_cast<std::size_t>(limit - count));
        std::copy_n(f.data(), take, out + count);
        count += static_cast<int>(take);
    }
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
    bool full() const { return ended; }
    void byte(unsigned char b) {
        char32_t c = line_character(b);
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
    void field(int n) { text(field_view(n)); }
    void text(std::u32string_view f) {
        int length = static_cast<int>(f.size());
        int room = count < limit ? limit - count : 0;
        std::copy_n(f.data(), length < room ? length : room, out + count);
        for (int k = length; k > 0; --k)
            if (f[k - 1] > U' ') {
                whole = count + k;
                break;
            }
        count += length;
    }
};

// The line's own characters and the fields it names, in order, for
// expanding again and again. A NUL ends it.
struct RecordingSink {
    CompiledLine& line;
    bool ended = false;
    bool full() const {
        return ended || line.piece_count == CompiledLine::capacity ||
               line.text_length == CompiledLine::capacity;
    }
    void byte(unsigned char b) {
        char32_t c = line_character(b);
        if (c == U'\0') {
            ended = true;
            return;
        }
        CompiledLine::Piece* last = line.piece_count ? &line.pieces[line.piece_count - 1] : nullptr;
        if (!last || last->field != 0) {
            last = &line.pieces[line.piece_count++];
            *last = {0, line.text_length, 0};
        }
        line.text[line.text_length++] = c;
        ++last->length;
    }
    void field(int n) { line.pieces[line.piece_count++] = {n, 0, 0}; }
};

// Printer codes: at most limit units (bytes of the line, characters of the
// fields).
struct CodeSink {
    char* out;
    int limit;
    PrintCharset fields_in;
    int count = 0;
    std::size_t at = 0; // bytes written
    bool full() const { return count >= limit; }
    void byte(unsigned char b) {
        out[at++] = static_cast<char>(b);
        ++count;
    }
    void field(int n) {
        std::u32string_view f = field_view(n);
        for (std::size_t i = 0; i < f.size() && count < limit; ++i, ++count)
            at += encode_character(fields_in, f[i], out + at);
    }
};
} // namespace

int expand_line(char32_t* out, char* source, int limit) {
    TextSink sink{out, limit};
    expand(sink, source);
    out[sink.count] = U'\0';
    return sink.count;
}

int expand_line(char32_t* out, char* source, int limit, int* whole) {
    MeasuringSink sink{out, limit};
    expand(sink, source);
    int written = sink.count < limit ? sink.count : limit;
    out[written] = U'\0';
    *whole = sink.whole;
    return written;
}

void compile_line(CompiledLine& line, char* source) {
    line.piece_count = line.text_length = 0;
    RecordingSink sink{line};
    expand(sink, source);
}

int expand_line(char32_t* out, const CompiledLine& line, int limit, int* whole) {
    MeasuringSink sink{out, limit};
    for (int i = 0; i < line.piece_count; ++i) {
        const CompiledLine::Piece& piece = line.pieces[i];
        if (piece.field)
            sink.field(piece.field);
        else
            sink.text({line.text + piece.start, static_cast<std::size_t>(piece.length)});
    }
    int written = sink.count < limit ? sink.count : limit;
    out[written] = U'\0';
    *whole = sink.whole;
    return written;
}

int expand_codes(char* out, char* source, int limit, PrintCharset fields_in) {
    CodeSink sink{out, limit, fields_in};
    expand(sink, source);
    out[sink.at] = '\0';
    return static_cast<int>(sink.at);
}

} // namespace label
