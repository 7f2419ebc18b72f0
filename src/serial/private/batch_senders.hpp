// The senders behind batch_send: ZModem, and YModem or XModem-1K blocks.
#pragma once

#include "serial/transfer_caller.hpp"

#include <string>
#include <vector>

namespace serial {

int zmodem_send_files(const TransferCaller& caller, const std::vector<std::string>& paths);
int block_send_files(const TransferCaller& caller, bool ymodem,
                     const std::vector<std::string>& paths);

} // namespace serial
