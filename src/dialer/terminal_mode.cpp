// The dumb terminal. Until it is built, entering it comes straight back to
// the command menu.
#include "dialer/dialer.hpp"

namespace dialer {

int terminal_mode() {
    dialer_state().dialer_mode = 0;
    return 0;
}

} // namespace dialer
