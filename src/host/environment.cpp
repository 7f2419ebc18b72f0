/*
 * Looks variables up with getenv; callers must not free the result.
 */
#include "host/environment.hpp"

#include <cstdlib>

namespace host {

const char* environment_value(const char* name) {
    return std::getenv(name);
}

} // namespace host
