// The file information a ZModem ZFILE subpacket and a YModem block 0 carry:
// the name, a NUL, then the length in decimal and the modification time
// and mode in octal, separated by blanks; what a far end leaves out is
// unknown.
#pragma once

#include <cstddef>
#include <string>

namespace serial {

struct OfferedFile {
    std::string name;
    long long size = -1; // unknown
    long long mtime = 0; // seconds since 1970; unknown
};

// False when the data holds no name ended by a NUL.
bool parse_file_info(const unsigned char* data, std::size_t size, OfferedFile* offered);
// The information for a file to send: its name (without folders), length,
// time and mode, then the files and bytes still to come after it.
std::string file_info_for(const std::string& name, long long size, long long mtime, unsigned mode,
                          int files_left, long long bytes_left);

// A file of ours to send: its name on the far end, its length and time.
struct LocalFile {
    int fd = -1;
    std::string path;
    std::string name;
    long long size = 0;
    long long mtime = 0;
    unsigned mode = 0;
};
// 0 open; -1 not (not there, not a plain file, not readable).
int open_local_file(const std::string& path, LocalFile* file);
void close_local_file(LocalFile* file);

} // namespace serial
