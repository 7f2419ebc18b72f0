// The setup screen. Until it is built, choosing it comes straight back to
// the command menu.
#include "dialer/dialer.hpp"

namespace dialer {

int setup_screen() {
    dialer_state().dialer_mode = 0;
    return 0;
}

} // namespace dialer
