// Whole writes to a descriptor.
#pragma once

#include <cstddef>

namespace host {

// Writes every byte, going on after interruptions and short writes. 0, or
// -1 with errno set when the descriptor takes no more. Only calls write(), so signal handlers
// may use it.
int write_all(int fd, const void* data, std::size_t size);

} // namespace host
