// Splitting a record of the merge data file into its fields: commas between
// fields, blanks around them dropped, double quotes around a field that
// holds commas.
#include "label/private/merge_state.hpp"
#include "screen/primitives.hpp"

#include <cstdio>
#include <cstring>

namespace label {

void split_record() {
    MergeFile& m = merge_file();
    std::memcpy(m.split, m.record, sizeof m.split);
    char* text = m.split;
    // A NUL byte read from the file ends the record's text.
    const std::size_t length = std::strlen(text);
    std::size_t p = 0;
    m.field_count = 0;
    while (m.field_count < max_fields && p < length) {
        while (text[p] == ' ')
            ++p;
        std::size_t start = p;
        std::size_t end;
        if (text[p] == '"') {
            start = p + 1;
            const char* close = std::strchr(text + start, '"');
            if (close) {
                std::size_t q = static_cast<std::size_t>(close - text);
                while (q < length && text[q] != ',')
                    text[q++] = ' ';
                end = q;
            } else {
                end = length;
            }
        } else {
            const char* comma = std::strchr(text + p, ',');
            end = comma ? static_cast<std::size_t>(comma - text) : length;
        }
        text[end] = '\0';
        while (text[start] == ' ')
            ++start;
        screen::trim_right(text + start);
        m.fields[m.field_count++] = text + start;

        char shown[record_capacity + 16];
        std::snprintf(shown, sizeof shown, "<%d:%s> ", m.field_count, text + start);
        flow_text(shown);
        p = end + 1;
    }
}

} // namespace label
