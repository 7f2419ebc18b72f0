// Where the running program's executable lives, for files shipped beside it.
#pragma once

#include <string>

namespace host {

// The folder of the running executable, or an empty string when unknown.
std::string program_directory();

} // namespace host
