// The process environment, as DOS programs read their variables.
#pragma once

#include <string>

namespace host {

// The value of the variable, or nullptr when it is not set.
const char* environment_value(const char* name);

} // namespace host
