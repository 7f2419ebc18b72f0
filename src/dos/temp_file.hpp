// Temporary files: created exclusively (never through an existing name or
// link) and removed again on every way out, fatal signals included.
#pragma once

#include "host/unique_fd.hpp"
#include <cstddef>
#include <string>

namespace dos {

enum class CreateResult { created, exists, failed };

struct TempFile {
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Closes and deletes the file.
    ~TempFile();

    // Creates path exclusively for writing; exists when something already
    // answers to that name.
    CreateResult create(const std::string& path);
    // 0, or -1 on a failed or short write.
    int write(const void* data, std::size_t size);
    // Closes the file and keeps it; -1 when the close reported an error.
    int close();
    // Closes and deletes the file, if there is one.
    void remove();

    std::string path; // empty when there is no file
    host::UniqueFd fd;
    int live_slot = -1; // its place among the files removed at a fatal signal
};

// Length in bytes of the file at a Linux path, or -1.
long file_length(const std::string& path);

} // namespace dos
