// Batch transfer tests (ZModem, YModem, XModem-1K): the XModem line and
// console, a download folder, the files' progress and end lines collected,
// and lrzsz's programs on the far end.
#pragma once

#include "serial/file_transfers.hpp"
#include "serial/xmodem_fixture.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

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

inline void record_progress(const serial::TransferProgress& p) {
    ++progress_calls;
    last_progress_position = p.position;
}
inline void record_done(const serial::TransferProgress& p, const char* result) {
    done_lines.push_back(FileLine{p.name, p.position, p.size, result});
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
    }
    // Starts an lrzsz program on the line's far end, in the peer's folder.
    void start_peer(std::vector<std::string> args) {
        ASSERT_TRUE(peer.start(args, line.peer_path, peer_dir));
    }
    void zmodem_receive() {
        con().mode = serial::zmodem_receive_mode;
        serial::zmodem_receive(con().caller);
    }
    void ymodem_receive() {
        con().mode = serial::ymodem_receive_mode;
        serial::ymodem_receive(con().caller);
    }
    void batch_send(serial::BatchProtocol protocol, const std::vector<std::string>& paths) {
        con().mode = serial::batch_send_mode;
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
};
