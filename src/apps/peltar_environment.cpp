#include "program_environment.hpp"

#include "helpview/viewer_state.hpp"
#include "label/print_charset.hpp"

#include <cstdlib>

namespace apps {

void read_peltar_environment() {
    read_dos_environment();
    label::choose_print_charset(std::getenv("PELTAR_CHARSET"));
    helpview::choose_help_temp_folder(std::getenv("HELPTEMP"), std::getenv("TEMP"));
}

} // namespace apps
