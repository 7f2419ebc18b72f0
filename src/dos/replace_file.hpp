// Replacing a file whole: the new contents go into a temporary file beside
// it, created exclusively under a unique name, which is flushed to the disk
// and renamed over the old one. A crash, a full disk or a refused write
// leaves the old file exactly as it was.
#pragma once

#include "host/unique_fd.hpp"
#include <cstddef>
#include <string>

namespace dos {

struct FileReplacement {
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes the temporary file unless it was committed.
    ~FileReplacement();

    // Starts the new contents of path (a Linux path). 0, or -1 with errno
    // set when no temporary file can be made beside it.
    int begin(const std::string& path);
    // 0, or -1 with errno set on a failed or short write.
    int write(const void* data, std::size_t size);
    // Flushes the new contents to the disk and puts them in place of the
    // old file, keeping its permissions. 0, or -1 with errno set on failure;
    // the old file is then untouched and the temporary file gone.
    int commit();
    // Gives the new contents up.
    void discard();

    host::UniqueFd fd; // the temporary file, open for writing
    std::string temp;
    std::string target;
};

// The whole of contents in place of the file at a Linux path: 0, or -1 with
// errno saying why (the old file is then untouched).
int replace_file(const std::string& path, const std::string& contents);

} // namespace dos
