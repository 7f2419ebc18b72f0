// Placeholder until the address blocks land.
#include "label/address_block.hpp"

namespace label {

int expand_line(char* out, char*, int) {
    out[0] = '\0';
    return 0;
}
void paint_label_windows() {}
void paint_envelope_windows() {}
void edit_prefix_lines() {}
void edit_address_lines() {}
void edit_from_address() {}
void edit_to_address() {}

} // namespace label
