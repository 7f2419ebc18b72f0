// The ncursesw presenter of video memory.
#pragma once

#include <cstdio>

namespace host {

// Sets curses up on the given streams (nullptr: the process's terminal).
// 0 on success.
int presenter_open(std::FILE* out, std::FILE* in);
void presenter_close();
bool presenter_open_now();
// The bytes that give the terminal back, for the signal handlers, which may
// not call curses.
const char* presenter_restore_sequence();
int presenter_output_fd();

} // namespace host
