// A received file and the partial of an earlier try at it.
#include "serial/download_file.hpp"
#include "serial/download_names.hpp"
#include "support/files.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

// When the open fails, resumed_at stays 0 and error holds what the open reported.
struct Received {
    int opened;
    long long resumed_at;
    std::string error;
};

// Plays one whole reception: open, write what is still lacking, finish. The open decides where the
// data begins, and the caller must send from there on.
Received receive(const std::string& dir, const std::string& data, long long mtime) {
    serial::DownloadFile file;
    Received r{};
    r.opened = serial::download_open(file, dir.c_str(), "A.BIN", static_cast<long long>(data.size()),
                                     mtime, true, &r.error);
    if (r.opened != 0)
        return r;
    r.resumed_at = file.position;
    // A partial of 400 bytes leaves 600 of the 1000 to write; sending from the start again would
    // put the first bytes in twice.
    std::string rest = data.substr(static_cast<std::size_t>(file.position));
    EXPECT_TRUE(serial::download_write(
        file, reinterpret_cast<const unsigned char*>(rest.data()), rest.size()));
    EXPECT_EQ(serial::download_finish(file, &r.error), 0) << r.error;
    return r;
}

TEST(DownloadFile, APartialGoesOnWhenItCanAndIsLeftAloneWhenItCannot) {
    const std::string data = testing_support::random_bytes(1000, 3);
    // The last case leaves 1018 bytes for a file of 1000. It cannot be the beginning of that file,
    // so the reception starts at 0 and the old partial must keep its contents.
    const struct {
        const char* what;
        std::string partial; // what an earlier try left
        long long resumed_at;
        bool partial_stays;
    } cases[] = {
        {"none", "", 0, false},
        {"the first bytes", data.substr(0, 400), 400, false},
        {"more than was offered", data + "tail past the size", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = testing_pty::make_temp_dir("download");
        // The size and time must equal those passed to receive, or the open would look for a
        // partial of another name.
        fs::path partial = fs::path(dir) / serial::resumable_partial_name("A.BIN", 1000, 1234);
        // An empty string means no partial at all, not an empty file.
        if (!c.partial.empty())
            write_file(partial, c.partial);
        Received r = receive(dir, data, 1234);
        ASSERT_EQ(r.opened, 0) << r.error;
        EXPECT_EQ(r.resumed_at, c.resumed_at);
        EXPECT_EQ(read_file(fs::path(dir) / "A.BIN"), data);
        EXPECT_EQ(fs::exists(partial), c.partial_stays);
        if (c.partial_stays)
            EXPECT_EQ(read_file(partial), c.partial);
        fs::remove_all(dir);
    }
}

} // namespace
