// DOS teletype output while a program's screen is up: text written at the
// cursor in video memory, CR, LF, BS and BEL obeyed, the whole screen scrolled
// at the bottom. Never written to the process's stdout.
#pragma once

namespace host {

void console_write_char(char c);
void console_write(const char* text);

} // namespace host
