// Placeholder until printing lands.
#include "label/printing.hpp"

namespace label {

void print_sample_page() {}
void print_label_run() {}
void print_one_envelope() {}
void print_envelope_run() {}

} // namespace label
