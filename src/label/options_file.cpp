// Placeholder until the options file lands.
#include "label/options_file.hpp"

namespace label {

int check_options_name(char*) {
    return 1;
}
void load_options() {}
void save_options() {}
int ask_options_file(bool) {
    return 0;
}

} // namespace label
