// Whether two DOS names stand for the same file on disk (any spelling, any
// path to it, hard links included).
#pragma once

namespace dos {

struct DosFile;

// True when both names resolve to one existing file; devices never match.
bool dos_same_file(const char* first, const char* second);
// True when the name resolves to the file that is open in file.
bool dos_names_open_file(const char* name, const DosFile& file);

} // namespace dos
