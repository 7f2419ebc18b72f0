#include "serial/private/send_queue.hpp"

#include "serial/private/batch_session.hpp"

namespace serial {

void send_queue_start(SendQueue& queue, const std::vector<std::string>& paths) {
    close_local_file(&queue.file);
    queue.file_open = false;
    queue.paths = paths;
    queue.next = 0;
}

bool send_queue_open_next(SendQueue& queue) {
    while (queue.next < queue.paths.size()) {
        const std::string& path = queue.paths[queue.next++];
        if (open_local_file(path, &queue.file) == 0) {
            queue.file_open = true;
            return true;
        }
        batch_file_start(path, -1, 0, true);
        batch_file_done("cannot be opened", false);
    }
    return false;
}

void send_queue_close(SendQueue& queue, const char* result, bool ok) {
    if (!queue.file_open)
        return;
    queue.file_open = false;
    batch_file_done(result, ok);
    close_local_file(&queue.file);
}

int send_queue_files_left(const SendQueue& queue) {
    return static_cast<int>(queue.paths.size() - queue.next);
}

long long send_queue_bytes_left(const SendQueue& queue) {
    long long total = 0;
    for (std::size_t i = queue.next; i < queue.paths.size(); ++i) {
        LocalFile probe;
        if (open_local_file(queue.paths[i], &probe) == 0)
            total += probe.size;
        close_local_file(&probe);
    }
    return total;
}

} // namespace serial
