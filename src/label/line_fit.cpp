#include "label/private/line_fit.hpp"

#include "label/address_block.hpp"
#include "label/private/record_text.hpp"

namespace label {

namespace {
int trimmed_length(const char32_t* text, int length) {
    while (length > 0 && text[length - 1] <= U' ')
        --length;
    return length;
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
