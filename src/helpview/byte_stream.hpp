// Byte streams under the library reader and the decoders: a buffered reader
// over any source (a file, or memory in tests and fuzzing) and a sink for
// unpacked data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace helpview {

struct ByteSource {
    virtual ~ByteSource() = default;
    // Up to max bytes into buf; 0 at the end or on an error.
    virtual std::size_t read(unsigned char* buf, std::size_t max) = 0;
    // Passes over n bytes; false when the source cannot (the reader then
    // reads and drops them).
    virtual bool skip(std::uint64_t) { return false; }
};

struct ByteSink {
    virtual ~ByteSink() = default;
    // False when the bytes could not all be written.
    virtual bool write(const unsigned char* data, std::size_t size) = 0;
};

struct ByteReader {
    explicit ByteReader(ByteSource& source) : source(&source) {}
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Next byte, or -1 once the source is exhausted (ended is then set).
    int get() {
        if (pos < fill)
            return buffer[pos++];
        return refill_and_get();
    }
    // Puts back the byte the last successful get() returned.
    void unget() {
        if (pos > 0)
            --pos;
    }
    // Moves forward n bytes; past the end simply ends the stream.
    void skip(std::uint64_t n);

    ByteSource* source;
    bool ended = false;
    std::size_t pos = 0;
    std::size_t fill = 0;
    unsigned char buffer[16384];

  private:
    int refill_and_get();
};

// A source over bytes in memory (not copied; they must outlive the source).
struct MemorySource : ByteSource {
    MemorySource(const void* data, std::size_t size)
        : data(static_cast<const unsigned char*>(data)), size(size) {}
    std::size_t read(unsigned char* buf, std::size_t max) override;
    bool skip(std::uint64_t n) override;
    const unsigned char* data;
    std::size_t size;
    std::size_t offset = 0;
};

// Collects what is written; refuses to grow beyond limit bytes.
struct MemorySink : ByteSink {
    bool write(const unsigned char* data, std::size_t size) override;
    std::string bytes;
    std::size_t limit = SIZE_MAX;
};

} // namespace helpview
