// Where the running program's executable lives, for files shipped beside it
// or installed with it.
#pragma once

#include <string>

namespace dos {

// The folder of the running executable, or an empty string when unknown.
std::string program_directory();

// The folder an installed program keeps its data files in (share/peltar
// beside the program's bin folder), or an empty string when the
// executable's folder is unknown. The path is found from where the
// executable is, so a moved or staged installation finds its own.
std::string program_data_directory();

} // namespace dos
