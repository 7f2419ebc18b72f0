// The label program from start-up to exit.
#pragma once

namespace label {

// Start-up, the main menu loop and the exit; returns the exit status.
// The caller has chosen the backend (terminal or headless).
int run_peltar(int argc, const char* const* argv);

// The main menu loop with its exit question; returns when the user
// confirmed the exit.
void main_menu_loop();

} // namespace label
