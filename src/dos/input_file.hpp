// A file to read through once from its start: a regular file, or a pipe or
// FIFO that something writes into. Anything else is refused before a byte is
// read: a folder, a device (/dev/zero never ends), and a FIFO that nothing
// has open for writing (reading it would wait for ever).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

enum class InputRefusal {
    none,
    cannot_open, // the open failed; error holds errno
    folder,
    not_a_file, // a device, a socket
    no_writer,  // a FIFO with nothing writing into it
};

struct InputFile {
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Up to max bytes; 0 at the end or on an error.
    std::size_t read(unsigned char* buf, std::size_t max);
    // Passes over n bytes of a regular file; false for a pipe (read instead).
    bool skip(std::uint64_t n);

    int fd = -1;
    bool is_pipe = false;
    // A pipe's first bytes, read while checking that it has a writer.
    unsigned char first[512];
    std::size_t first_fill = 0;
    std::size_t first_pos = 0;
};

// Opens path for reading; error is errno for cannot_open.
InputRefusal open_input_file(const std::string& path, InputFile* file, int* error);
// The refusal in words, for a tool's message ("is a folder").
const char* input_refusal_text(InputRefusal refusal, int error);

} // namespace dos
