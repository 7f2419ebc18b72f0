// The terminal's side of every transfer on the line: the modem window for
// text and progress, the dialer's keyboard, its mode and the download
// folder.
#pragma once

#include "serial/transfer_caller.hpp"

namespace dialer {

serial::TransferCaller transfer_caller();

} // namespace dialer
