// Splitting a record of the merge data file into its fields: commas between
// fields, blanks around them dropped, double quotes around a field that
// holds commas or line breaks, and a doubled quote inside them standing for
// one. A line break inside a field is one blank: an address line is one line.
#include "label/private/merge_state.hpp"

namespace label {

namespace {
// A character that the end of a field loses: a blank or a control code.
bool blank_or_control(char32_t c) {
    return c <= U' ' || (c >= 0x80 && c <= 0x9F);
}

// The next comma from p, or the NUL that ends the text.
std::size_t next_comma(const char32_t* text, std::size_t p) {
    while (text[p] && text[p] != U',')
        ++p;
    return p;
}

// The text of a quoted field from just after its opening quote, copied onto
// itself with each doubled quote made one and each line break a blank;
// returns where the closing quote was (or the end of the text) and leaves
// the end of the field's text in text_end.
std::size_t unquote(char32_t* text, std::size_t from, std::size_t& text_end) {
    std::size_t out = from;
    std::size_t p = from;
    for (char32_t c; (c = text[p]) != U'\0'; ++p) {
        if (c == U'"') {
            if (text[p + 1] != U'"')
                break;
            ++p; // a doubled quote is one
        } else if (c == U'\n') {
            c = U' ';
        }
        text[out++] = c;
    }
    text_end = out;
    return p;
}
} // namespace

int split_fields(char32_t* text, const char32_t* fields[], int max) {
    // A NUL read from the file ends the record's text.
    std::size_t p = 0;
    int count = 0;
    while (count < max && text[p]) {
        while (text[p] == U' ')
            ++p;
        std::size_t start = p;
        std::size_t text_end;
        std::size_t end;
        if (text[p] == U'"') {
            start = p + 1;
            // What follows the closing quote up to the comma is dropped.
            end = next_comma(text, unquote(text, start, text_end));
        } else {
            end = text_end = next_comma(text, p);
        }
        bool more = text[end] != U'\0';
        while (start < text_end && text[start] == U' ')
            ++start;
        while (text_end > start && blank_or_control(text[text_end - 1]))
            --text_end;
        text[text_end] = U'\0';
        fields[count++] = text + start;
        if (!more)
            break;
        p = end + 1;
    }
    return count;
}

} // namespace label
