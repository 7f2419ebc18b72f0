// Print runs: label pages and envelopes to the printer destination.
#pragma once

namespace label {

void print_sample_page();
void print_label_run();
void print_one_envelope();
void print_envelope_run();

} // namespace label
