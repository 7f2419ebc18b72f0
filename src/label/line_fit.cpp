#include "label/private/line_fit.hpp"

#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/record_text.hpp"

#include <algorithm>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace label {

namespace {
int trimmed_length(const char32_t* text, int length) {
    while (length > 0 && text[length - 1] <= U' ')
        --length;
    return length;
}

// count characters, and up to three more, which both sides have room for.
void copy_by_fours(char32_t* out, const char32_t* from, int count) {
#if defined(__x86_64__)
    for (int i = 0; i < count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
#else
    std::copy_n(from, count, out);
#endif
}
} // namespace

LineFit label_line(char32_t* out, char* data, bool expanded) {
    LineFit fit;
    if (expanded) {
        int n = expand_line(out, data, label_line_capacity, &fit.whole);
        fit.length = trimmed_length(out, n);
    } else {
        line_text(out, data, typed_line_capacity);
        fit.length = fit.whole = trimmed_length(out, static_cast<int>(text_length(out)));
    }
    out[fit.length] = U'\0';
    return fit;
}

LineFit label_line(char32_t* out, const CompiledLine& line) {
    LineFit fit;
    if (line.piece_count == 1 && line.pieces[0].field) {
        // A field alone, as most lines are: copied four characters at a
        // time (the field table's text has room to be read past a field's
        // end, out past the line's capacity).
        std::u32string_view f = field_view(line.pieces[0].field);
        int size = static_cast<int>(f.size());
        int take = size < label_line_capacity ? size : label_line_capacity;
        copy_by_fours(out, f.data(), take);
        fit.whole = trimmed_length(f.data(), size);
        fit.length = trimmed_length(out, take);
        out[fit.length] = U'\0';
        return fit;
    }
    int n = expand_line(out, line, label_line_capacity, &fit.whole);
    fit.length = trimmed_length(out, n);
    out[fit.length] = U'\0';
    return fit;
}

int printed_on_label(int length, int label_width) {
    return label_width > 0 && length > label_width - 1 ? label_width - 1 : length;
}

LineFit envelope_line(char32_t* out, char* data) {
    LineFit fit;
    fit.length = expand_line(out, data, envelope_line_capacity, &fit.whole);
    return fit;
}

} // namespace label
