// The thread of a relay that sits between a program and its peer on a
// line: started on the two sides' descriptors, stopped and joined. The
// relay's own loop reads stopping.
#pragma once

#include <atomic>
#include <thread>
#include <utility>

namespace testing_pty {

struct RelayThread {
    int sender_fd = -1;
    int receiver_fd = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;

    template <typename Loop> void launch(int sender, int receiver, Loop loop) {
        stop();
        sender_fd = sender;
        receiver_fd = receiver;
        stopping = false;
        worker = std::thread(std::move(loop));
    }
    // A relay whose loop uses its own members stops in its own destructor.
    void stop() {
        stopping = true;
        if (worker.joinable())
            worker.join();
    }
    ~RelayThread() { stop(); }
};

} // namespace testing_pty
