// The one-line field editor of both programs.
#pragma once

namespace screen {

// Edits text (a buffer of at least width + 1 bytes) in place. Result: the key
// code that ended the edit, 13 also when the cursor ran past the last cell.
int edit_field(int row, int col, int width, char* text, const char* help_topic);

} // namespace screen
