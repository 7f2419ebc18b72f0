// Splitting a record of the merge data file into its fields: commas between
// fields, blanks around them dropped, double quotes around a field that
// holds commas, and a doubled quote inside them standing for one.
#include "label/private/merge_state.hpp"

#include <cstring>

namespace label {

namespace {
// A byte that the end of a field loses: a blank or a control code. Bytes
// of 80h and above are letters (accents, box drawing).
bool blank_or_control(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The text of a quoted field from just after its opening quote, copied onto
// itself with each doubled quote made one; returns where the closing quote
// was (or the end of the text) and leaves the end of the field's text in
// text_end.
std::size_t unquote(char* text, std::size_t from, std::size_t length, std::size_t& text_end) {
    std::size_t out = from;
    std::size_t p = from;
    while (p < length) {
        if (text[p] == '"') {
            if (p + 1 < length && text[p + 1] == '"') {
                text[out++] = '"';
                p += 2;
                continue;
            }
            break;
        }
        text[out++] = text[p++];
    }
    text_end = out;
    return p;
}
} // namespace

int split_fields(char* text, const char* fields[], int max) {
    // A NUL byte read from the file ends the record's text.
    const std::size_t length = std::strlen(text);
    std::size_t p = 0;
    int count = 0;
    while (count < max && p < length) {
        while (text[p] == ' ')
            ++p;
        std::size_t start = p;
        std::size_t text_end;
        std::size_t end;
        if (text[p] == '"') {
            start = p + 1;
            std::size_t close = unquote(text, start, length, text_end);
            // What follows the closing quote up to the comma is dropped.
            const char* comma =
                static_cast<const char*>(std::memchr(text + close, ',', length - close));
            end = comma ? static_cast<std::size_t>(comma - text) : length;
        } else {
            const char* comma = static_cast<const char*>(std::memchr(text + p, ',', length - p));
            end = text_end = comma ? static_cast<std::size_t>(comma - text) : length;
        }
        while (start < text_end && text[start] == ' ')
            ++start;
        while (text_end > start && blank_or_control(text[text_end - 1]))
            --text_end;
        text[text_end] = '\0';
        fields[count++] = text + start;
        p = end + 1;
    }
    return count;
}

} // namespace label
