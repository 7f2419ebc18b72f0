// Print runs: label pages and envelopes to the printer destination.
#pragma once

namespace label {

void print_sample_page();
void print_label_run();
void print_one_envelope();
void print_envelope_run();
// After a run: how many labels (or envelopes) and pages went out, on row 12
// until a key.
void show_print_totals();

} // namespace label
