// Batch file transfers on the serial line beside the XModem of F3 and F4:
// ZModem both ways, YModem both ways and XModem with 1024-byte blocks. Each
// runs on a transfer table like the XModem transfers and talks to the user
// through the caller: text lines, keys (Esc cancels), and the progress of
// each file. Received files go into the caller's download folder under the
// naming rules of download_names.hpp.
#pragma once

#include "serial/transfer_caller.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace serial {

enum class BatchProtocol { zmodem, ymodem, xmodem_1k };

// Receives what a ZModem sender offers; the sender's start may already
// have been seen (the terminal's auto-start). Runs while *dialer_mode is
// zmodem_receive and ends by setting it to command_menu.
int zmodem_receive(const TransferCaller& caller);
// Sends the files, in order, as one batch. Runs while *dialer_mode is
// batch_send.
int batch_send(const TransferCaller& caller, BatchProtocol protocol,
               const std::vector<std::string>& paths);
// Receives a YModem batch. Runs while *dialer_mode is ymodem_receive.
int ymodem_receive(const TransferCaller& caller);

// The files a line of blank-separated names and wildcards stands for, in
// order; names that match nothing are kept as typed, so that sending them
// says they cannot be opened.
std::vector<std::string> expand_file_names(const std::string& line);

// Between transfers: no session. For tests.
void batch_reset();

} // namespace serial
