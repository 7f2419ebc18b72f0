// The files of a batch to send, taken one after another; one that cannot
// be opened is reported and passed over.
#pragma once

#include "serial/private/batch_file_info.hpp"

#include <string>
#include <vector>

namespace serial {

struct SendQueue {
    std::vector<std::string> paths;
    // bytes_after[i]: the sizes of the files from i on, as the batch began.
    std::vector<long long> bytes_after;
    std::size_t next = 0;
    LocalFile file;
    bool file_open = false;
};

void send_queue_start(SendQueue& queue, const std::vector<std::string>& paths);
// Opens the next file that opens; false when none is left.
bool send_queue_open_next(SendQueue& queue);
// The file on its way is done (or broken off): its line, and closed.
void send_queue_close(SendQueue& queue, const char* result, bool ok);
// The files and bytes after the one on its way (the bytes as they were
// when the batch began).
int send_queue_files_left(const SendQueue& queue);
long long send_queue_bytes_left(const SendQueue& queue);

} // namespace serial
