/*
 * Works through a list of paths, handing out one open file at a time and reporting to the batch
 * session how files ended. Starting measures every file; after that, opening and closing take
 * turns on the queue's index, open file and flag. Paths that cannot be opened are reported and
 * passed over along the way.
 */
#include "serial/private/send_queue.hpp"

#include "serial/private/batch_session.hpp"

namespace serial {

void send_queue_start(SendQueue& queue, const std::vector<std::string>& paths) {
    close_local_file(&queue.file);
    queue.file_open = false;
    queue.paths = paths;
    queue.next = 0;
    // The bytes after each file, measured once: asked at every offer, a
    // count made then would open every file left, again and again.
    queue.bytes_after.assign(paths.size() + 1, 0);
    // Goes from the back so that each entry adds to the sum behind it: sizes 10, 20, 30 give 60,
    // 50, 30, 0. An unopenable file counts 0.
    for (std::size_t i = paths.size(); i-- > 0;) {
        LocalFile probe;
        long long size = open_local_file(paths[i], &probe) == 0 ? probe.size : 0;
        close_local_file(&probe);
        queue.bytes_after[i] = queue.bytes_after[i + 1] + size;
    }
}

bool send_queue_open_next(SendQueue& queue) {
    while (queue.next < queue.paths.size()) {
        // The index moves on before the open, so the counts of files and bytes left exclude the
        // file in hand.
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
    return queue.next < queue.bytes_after.size() ? queue.bytes_after[queue.next] : 0;
}

} // namespace serial
