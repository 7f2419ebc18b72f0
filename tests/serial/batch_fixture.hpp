// Batch transfer tests (ZModem, YModem, XModem-1K): the XModem line and
// console, a download folder, the files' progress and end lines collected,
// and lrzsz's programs on the far end.
#pragma once

#include "serial/file_transfers.hpp"
#include "serial/xmodem_fixture.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <string>
#include <vector>

namespace batch_testing {

struct FileLine {
    std::string name;
    long long position;
    long long size;
    std::string result;
};

inline std::vector<FileLine> done_lines;
inline int progress_calls = 0;
inline long long last_progress_position = -1;

inline long long start_position = -1; // where the file's data began, as last reported
// Esc is pressed once a file has come this far (0: never).
inline long long esc_at_position = 0;
// Called once a file has come this far (0: never).
inline long long act_at_position = 0;
inline std::function<void()> act;

inline void record_progress(const serial::TransferProgress& p) {
    ++progress_calls;
    last_progress_position = p.position;
    start_position = p.start_position;
    if (esc_at_position > 0 && p.position >= esc_at_position) {
        esc_at_position = 0;
        xmodem_testing::console.keys.push_back(27);
    }
    if (act && act_at_position > 0 && p.position >= act_at_position) {
        auto once = std::move(act);
        act = nullptr;
        once();
    }
}
inline void record_done(const serial::TransferProgress& p, const char* result) {
    done_lines.push_back(FileLine{p.name, p.position, p.size, result});
}

// What a relay between the program and its peer does to the stream from
// the sender: one byte flipped at an offset, or a run of bytes dropped there.
struct ByteFaults {
    long long flip_at = -1;
    long long drop_at = -1;
    int drop_count = 0;
};

// Joins the sender's side to the receiver's and spoils the forward stream
// as told; counts the hex ZRPOS headers that come back.
struct ByteRelay : testing_pty::RelayThread {
    ByteFaults faults;
    std::atomic<int> spoilt{0};
    std::atomic<int> zrpos_seen{0};

    void start(int sender, int receiver, ByteFaults f) {
        faults = f;
        launch(sender, receiver, [this] { run(); });
    }
    ~ByteRelay() { stop(); }

  private:
    const std::string zrpos_mark = "\x18"
                                   "B09";
    void run() {
        long long forward = 0;
        std::string back_tail;
        while (!stopping) {
            pollfd p[2] = {{sender_fd, POLLIN, 0}, {receiver_fd, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0)
                continue;
            char buffer[8192];
            if (p[0].revents & POLLIN) {
                ssize_t n = ::read(sender_fd, buffer, sizeof buffer);
                std::string out;
                for (ssize_t i = 0; i < n; ++i, ++forward) {
                    char c = buffer[i];
                    if (forward == faults.flip_at) {
                        c = static_cast<char>(c ^ 0x55);
                        ++spoilt;
                    }
                    if (faults.drop_at >= 0 && forward >= faults.drop_at &&
                        forward < faults.drop_at + faults.drop_count) {
                        if (forward == faults.drop_at)
                            ++spoilt;
                        continue;
                    }
                    out += c;
                }
                testing_pty::write_all(receiver_fd, out, 60000);
            }
            if (p[1].revents & POLLIN) {
                ssize_t n = ::read(receiver_fd, buffer, sizeof buffer);
                if (n > 0) {
                    std::string got(buffer, static_cast<std::size_t>(n));
                    // Counted where they end in this read, a header split
                    // between two reads included.
                    std::string seen = back_tail + got;
                    for (std::size_t at = seen.find(zrpos_mark); at != std::string::npos;
                         at = seen.find(zrpos_mark, at + 1))
                        if (at + zrpos_mark.size() > back_tail.size())
                            ++zrpos_seen;
                    back_tail = seen.substr(seen.size() > 3 ? seen.size() - 3 : 0);
                    testing_pty::write_all(sender_fd, got, 60000);
                }
            }
        }
    }
};

// Equal bytes; a failure tells the sizes and the first difference, not the
// whole of both.
inline ::testing::AssertionResult same_bytes(const std::string& got, const std::string& want) {
    if (got == want)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                         << ", first difference at " << at;
}

} // namespace batch_testing

class BatchLine : public XmodemLine {
  protected:
    void SetUp() override {
        XmodemLine::SetUp();
        downloads = work + "/downloads";
        ::mkdir(downloads.c_str(), 0700);
        reset_batch_console();
    }
    void TearDown() override {
        relay.stop();
        peer.stop();
        serial::batch_reset();
        XmodemLine::TearDown();
    }
    void reset_batch_console() {
        xmodem_testing::reset_console();
        con().caller.download_folder = downloads.c_str();
        con().caller.progress = batch_testing::record_progress;
        con().caller.file_done = batch_testing::record_done;
        batch_testing::done_lines.clear();
        batch_testing::progress_calls = 0;
        batch_testing::last_progress_position = -1;
        batch_testing::start_position = -1;
        batch_testing::esc_at_position = 0;
        batch_testing::act_at_position = 0;
        batch_testing::act = nullptr;
    }
    // Puts a relay between the program's line and a far line of its own,
    // where the peer then talks.
    void use_relay(batch_testing::ByteFaults faults, bool program_sends) {
        far = std::make_unique<testing_pty::PtyPeer>();
        ASSERT_TRUE(far->start("batchfar"));
        if (program_sends)
            relay.start(line.peer_fd, far->peer_fd, faults);
        else
            relay.start(far->peer_fd, line.peer_fd, faults);
    }
    std::string peer_device() const { return far ? far->port_path : line.peer_path; }
    // Starts an lrzsz program on the line's far end, in the peer's folder.
    void start_peer(std::vector<std::string> args) {
        ASSERT_TRUE(peer.start(args, peer_device(), peer_dir));
    }
    void zmodem_receive() {
        con().mode = serial::DialerMode::zmodem_receive;
        serial::zmodem_receive(con().caller);
    }
    void ymodem_receive() {
        con().mode = serial::DialerMode::ymodem_receive;
        serial::ymodem_receive(con().caller);
    }
    void batch_send(serial::BatchProtocol protocol, const std::vector<std::string>& paths) {
        con().mode = serial::DialerMode::batch_send;
        serial::batch_send(con().caller, protocol, paths);
    }
    std::string in_downloads(const std::string& name) const { return downloads + "/" + name; }
    // The names in the download folder, hidden partials included.
    std::vector<std::string> download_names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(downloads))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::vector<batch_testing::FileLine>& done() const { return batch_testing::done_lines; }

    std::string downloads;
    testing_pty::LrzszPeer peer;
    std::unique_ptr<testing_pty::PtyPeer> far;
    batch_testing::ByteRelay relay;
};
