// Where the records of merge data end: at a line feed, unless it lies inside
// a quoted field. The count at open (64 bytes at a time), reading a record
// byte by byte and skipping the rest of a record too long to keep all follow
// these same rules, so that they agree on where every record begins.
#pragma once

#include "label/private/chunk_bytes.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace label {

// Where a scan stands inside a record.
enum class ScanState : unsigned char {
    field_start,     // only blanks since the record began or the last comma
    in_field,        // in an unquoted field, or after a quoted one's closing quote
    quoted,          // inside a quoted field
    quote_in_quoted, // after a quote inside one: its end, or the first of a doubled quote
};

// Takes one byte; true when it is the line feed that ends the record (the
// state is then at the start of the next). A CR before it makes no
// difference, so text mode and raw bytes give the same ends.
inline bool scan_byte(ScanState& s, unsigned char c) {
    switch (s) {
    case ScanState::quoted:
        if (c == '"')
            s = ScanState::quote_in_quoted;
        return false;
    case ScanState::quote_in_quoted:
        if (c == '"') {
            s = ScanState::quoted;
            return false;
        }
        break;
    case ScanState::field_start:
        if (c == ' ')
            return false;
        if (c == '"') {
            s = ScanState::quoted;
            return false;
        }
        break;
    case ScanState::in_field:
        break;
    }
    if (c == ',' || c == '\n') {
        s = ScanState::field_start;
        return c == '\n';
    }
    s = ScanState::in_field;
    return false;
}

// The bytes of a chunk that the rules look at, one bit per byte (bit i for
// byte i).
struct ChunkBits {
    std::uint64_t quotes;
    std::uint64_t line_feeds;
    std::uint64_t separators; // commas and line feeds
    std::uint64_t blanks;
    std::uint64_t high; // bytes of 80h and above
};

// Chunks is PlainChunks, or Avx2Chunks inside a function for AVX2.
template <typename Chunks> inline ChunkBits classify_chunk(const unsigned char* chunk) {
    ChunkBits b;
    b.quotes = Chunks::equal_to(chunk, '"');
    b.line_feeds = Chunks::equal_to(chunk, '\n');
    b.separators = b.line_feeds | Chunks::equal_to(chunk, ',');
    b.blanks = Chunks::equal_to(chunk, ' ');
    b.high = Chunks::high(chunk);
    return b;
}

// A chunk scanned byte by byte; the ends it holds.
std::uint64_t scan_chunk_bytes(ScanState& s, const unsigned char* chunk);

// Scans one chunk of 64 bytes from state s and returns the line feeds in it
// that end records; s becomes the state after its last byte. Where every
// quote of the chunk opens a field, closes one or doubles a quote inside
// one, the quotes pair up: the bytes inside quoted fields are those after an
// odd number of quotes, and a line feed outside them ends a record. A chunk
// with a quote anywhere else (an inch mark in a plain field, text after a
// closing quote) is scanned byte by byte.
inline std::uint64_t scan_chunk(ScanState& s, const unsigned char* chunk, const ChunkBits& b) {
    if (b.quotes == 0 && s != ScanState::quoted && s != ScanState::quote_in_quoted) {
        // Plain text: where the next chunk starts is all there is to know.
        const std::uint64_t after_separator = (b.separators << 1) | (s == ScanState::field_start);
        const std::uint64_t sum = after_separator + b.blanks;
        s = (b.separators >> 63) | (sum < after_separator) ? ScanState::field_start
                                                            : ScanState::in_field;
        return b.line_feeds;
    }
    // Inside a quoted field at each byte, quotes paired from the chunk's start.
    std::uint64_t inside = b.quotes;
    inside ^= inside << 1;
    inside ^= inside << 2;
    inside ^= inside << 4;
    inside ^= inside << 8;
    inside ^= inside << 16;
    inside ^= inside << 32;
    if (s == ScanState::quoted)
        inside = ~inside;
    const std::uint64_t opening = b.quotes & inside;
    const std::uint64_t closing = b.quotes & ~inside;
    // Bytes whose last non-blank before them is a comma or a line feed: a
    // carry ripples through each run of blanks after one.
    const std::uint64_t after_separator = (b.separators << 1) | (s == ScanState::field_start);
    const std::uint64_t sum = after_separator + b.blanks;
    const std::uint64_t field_starts = sum & ~b.blanks;
    const std::uint64_t doubled = (closing << 1) | (s == ScanState::quote_in_quoted);
    if ((opening & ~field_starts & ~doubled) != 0)
        return scan_chunk_bytes(s, chunk);
    if (inside >> 63)
        s = ScanState::quoted;
    else if (closing >> 63)
        s = ScanState::quote_in_quoted;
    else if ((b.separators >> 63) | (sum < after_separator))
        s = ScanState::field_start;
    else
        s = ScanState::in_field;
    return b.line_feeds & ~inside;
}

// Cuts bytes that come in blocks of any size into chunks of 64, handed to a
// function as runs of whole chunks with the file offset of the first
// (run(chunks, count, offset) -> false to stop); a chunk split between two
// blocks is put together first. The last, short chunk is padded with
// blanks, which neither end a record nor open a field.
struct ChunkStream {
    unsigned char pending[chunk_size];
    std::size_t pending_size = 0;
    long pending_offset = 0;

    template <typename Run> void feed(const unsigned char* data, std::size_t size, long offset,
                                      Run&& run) {
        if (pending_size > 0) {
            std::size_t take = chunk_size - pending_size < size ? chunk_size - pending_size : size;
            std::memcpy(pending + pending_size, data, take);
            pending_size += take;
            data += take;
            size -= take;
            offset += static_cast<long>(take);
            if (pending_size < chunk_size)
                return;
            pending_size = 0;
            if (!run(pending, std::size_t{1}, pending_offset))
                return;
        }
        std::size_t whole = size / chunk_size;
        if (whole > 0 && !run(data, whole, offset))
            return;
        std::size_t used = whole * chunk_size;
        std::memcpy(pending, data + used, size - used);
        pending_size = size - used;
        pending_offset = offset + static_cast<long>(used);
    }

    // The data has ended: the short chunk left, if any.
    template <typename Run> void finish(Run&& run) {
        if (pending_size == 0)
            return;
        std::memset(pending + pending_size, ' ', chunk_size - pending_size);
        pending_size = 0;
        run(pending, std::size_t{1}, pending_offset);
    }
};

} // namespace label
