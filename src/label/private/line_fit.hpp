// What of an address line reaches the label or the envelope: the printing
// cuts a label's line at label_line_capacity characters expanded (as typed
// in manual entry, at the stored line's 40) and then at the label pitch
// less one, an envelope's line at envelope_line_capacity. The windows mark
// the lines that will be cut; the run counts them.
#pragma once

namespace label {

struct CompiledLine;

inline constexpr int label_line_capacity = 37;
inline constexpr int typed_line_capacity = 40;
inline constexpr int envelope_line_capacity = 78;

struct LineFit {
    // Characters of the text given out: a label's with its trailing blanks
    // and control characters cut (as a label is closed up), an envelope's
    // as expanded (its blanks print).
    int length;
    // The whole line's, trailing blanks and control characters cut: more
    // than length when the capacity cut characters that would print.
    int whole;
};

// A data line of the label block as a label holds it: expanded against the
// record in hand, or in manual entry as typed. out holds
// typed_line_capacity + 1.
LineFit label_line(char32_t* out, char* data, bool expanded);
// The same expanded, from the line read once for the run.
LineFit label_line(char32_t* out, const CompiledLine& line);
// The characters of a label's line of length that print on a label of the
// given pitch (the layout's "Width Between Labels"; 0 or less cuts nothing).
int printed_on_label(int length, int label_width);
// An envelope's data line, expanded (also in manual entry, against what the
// field table holds). out holds envelope_line_capacity + 1.
LineFit envelope_line(char32_t* out, char* data);

} // namespace label
