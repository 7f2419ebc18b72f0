// Placeholder until the help viewer lands: no help is shown.
#include "helpview/help_request.hpp"

namespace helpview {

void show_help(const char*) {}

} // namespace helpview
