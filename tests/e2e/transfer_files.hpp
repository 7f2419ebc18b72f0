// Files for the end-to-end transfer tests: the suite's random bytes and
// writer of whole files.
#pragma once

#include "support/files.hpp"

namespace e2e {

using testing_support::random_bytes;
using testing_support::write_file;

} // namespace e2e
