// One file being received into the download folder, under the naming rules
// of download_names.hpp: created exclusively under its partial name, moved
// to a free name of its own when whole, never over a file that is there.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace serial {

struct DownloadFile {
    DownloadFile() = default;
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    ~DownloadFile();

    bool is_open() const { return fd >= 0; }

    int fd = -1;
    std::string safe_name;  // the far end's name made safe
    std::string partial;    // path of the partial file
    std::string final_path; // where the whole file went
    std::string final_name; // its name there
    long long size = -1;    // as the far end gave it, -1 unknown
    long long mtime = 0;    // seconds since 1970, 0 unknown
    long long position = 0; // bytes in the file, those still buffered included
    bool resumable = false;
    // Data is written in large pieces, not a subpacket at a time.
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t buffered = 0;
};

// Opens the file for a far end's offer. A resumable offer whose partial is
// there goes on from its end (position says where). 0, or -1 when it could
// not be created; error then says why.
int download_open(DownloadFile& file, const char* folder, const std::string& offered_name,
                  long long size, long long mtime, bool resumable, std::string* error);
// Appends at the end; false when the data (or what was buffered before it)
// could not all be written.
bool download_write(DownloadFile& file, const unsigned char* data, std::size_t size);
// The file is whole: cut to the size given (YModem fills its last block),
// its time set, moved to its name. 0, or -1 (error says why; the partial
// stays).
int download_finish(DownloadFile& file, std::string* error);
// The transfer broke off: a resumable partial that holds data is kept for
// the next offer of the same file; any other partial is removed.
void download_abandon(DownloadFile& file);

} // namespace serial
