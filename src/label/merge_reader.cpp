// Reading the merge data file: counting its lines (and judging whether it
// is UTF-8) in one pass, reading one record at a time, and stepping back by
// scanning for the previous line end. Only offsets are kept; the file itself
// is never loaded.
#include "label/private/merge_state.hpp"

#include "host/utf8.hpp"

#include <cstring>

namespace label {

namespace {
MergeFile the_file;

// The line feeds in a block, sixteen bytes at a time.
long count_line_feeds(const unsigned char* data, std::size_t size) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    long count = 0;
    std::size_t i = 0;
    const Bytes line_feeds = {'\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n',
                              '\n', '\n', '\n', '\n', '\n', '\n', '\n', '\n'};
    while (i + 16 <= size) {
        // Per-lane counts, emptied before any lane can pass 255.
        Bytes lanes = {};
        for (int run = 0; run < 255 && i + 16 <= size; ++run, i += 16) {
            Bytes chunk;
            std::memcpy(&chunk, data + i, sizeof chunk);
            lanes -= reinterpret_cast<Bytes>(chunk == line_feeds); // a match is all ones
        }
        for (int lane = 0; lane < 16; ++lane)
            count += lanes[lane];
    }
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

// What was known of the file: its counts, the record in hand, the encoding.
void forget_counts(MergeFile& m) {
    m.line_ends = 0;
    m.last_line_offset = 0;
    m.current = 0;
    m.trailing_line = false;
    m.utf8 = false;
    m.past_end = false;
    m.utf8_check = {};
}

// One record character from the file: a byte as it is, or in a UTF-8 file
// the code page 437 codes the byte completes.
int decode(MergeFile& m, host::Utf8Decoder& decoder, int byte, unsigned char out[2]) {
    if (!m.utf8) {
        out[0] = static_cast<unsigned char>(byte);
        return 1;
    }
    return host::utf8_decode(decoder, static_cast<unsigned char>(byte), out);
}

// Reads up to a line end, the end of data or record_capacity characters.
int read_line(MergeFile& m) {
    dos::DosFile& f = m.stream;
    host::Utf8Decoder decoder;
    int length = 0;
    while (length < record_capacity) {
        long before = f.tell();
        int c = f.get();
        if (c < 0 || c == '\n') {
            unsigned char broken[1];
            if (m.utf8 && host::utf8_finish(decoder, broken))
                m.record[length++] = static_cast<char>(broken[0]);
            break;
        }
        unsigned char out[2];
        int n = decode(m, decoder, c, out);
        int stored = 0;
        while (stored < n && length < record_capacity)
            m.record[length++] = static_cast<char>(out[stored++]);
        // A full record that ends inside a character, or before all of what
        // this byte gave: the next record starts again at this byte.
        if (length == record_capacity && (stored < n || decoder.pending > 0))
            f.seek(before);
    }
    if (length == record_capacity) {
        // A line of exactly the record size keeps its own line end; a longer
        // one goes on as the next record.
        long here = f.tell();
        int next = f.get();
        if (next >= 0 && next != '\n')
            f.seek(here);
    }
    return length;
}
} // namespace

MergeFile& merge_file() {
    return the_file;
}

void reset_merge_file() {
    the_file.stream.close();
    forget_counts(the_file);
    the_file.record[0] = '\0';
    the_file.split[0] = '\0';
    the_file.field_count = 0;
}

bool data_file_open() {
    return the_file.stream.is_open();
}

bool data_file_utf8() {
    return the_file.stream.is_open() && the_file.utf8;
}

int field_count() {
    return the_file.field_count;
}

const char* field_text(int n) {
    if (n < 1 || n > the_file.field_count)
        return "";
    return the_file.fields[n - 1];
}

long data_line_ends() {
    return the_file.line_ends;
}

long data_record_count() {
    return the_file.line_ends + (the_file.trailing_line ? 1 : 0);
}

long current_record() {
    return the_file.current;
}

long parse_long(const char* text, const char** end) {
    const char* p = text;
    while (*p == ' ')
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000000000L) // far beyond any line count; no overflow
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (end)
        *end = p;
    return negative ? -value : value;
}

void rewind_merge_file() {
    the_file.stream.seek(0);
    the_file.current = 0;
}

void seek_last_line() {
    the_file.stream.seek(the_file.last_line_offset);
    the_file.current = the_file.line_ends;
}

bool record_past(long last) {
    return the_file.current > last || the_file.past_end;
}

void start_at_record_in_hand() {
    the_file.past_end = false;
}

void close_merge_file() {
    the_file.stream.close();
}

bool open_merge_stream(const char* name) {
    MergeFile& m = the_file;
    m.stream.close();
    forget_counts(m);
    m.stream = dos::dos_open(name, dos::OpenMode::read, dos::Translation::text);
    return m.stream.is_open();
}

long count_more_lines() {
    MergeFile& m = the_file;
    long offset = m.stream.tell();
    std::span<const unsigned char> block = m.stream.read_block();
    if (block.empty()) {
        m.utf8 = host::utf8_check_passed(m.utf8_check);
        return -1;
    }
    long found = count_line_feeds(block.data(), block.size());
    if (found > 0) {
        const void* last = ::memrchr(block.data(), '\n', block.size());
        m.last_line_offset = offset + (static_cast<const unsigned char*>(last) - block.data()) + 1;
        m.line_ends += found;
    }
    m.trailing_line = offset + static_cast<long>(block.size()) > m.last_line_offset;
    host::utf8_check(m.utf8_check, block.data(), block.size());
    return found;
}

void read_next_record() {
    MergeFile& m = the_file;
    m.field_count = 0;
    if (!m.stream.is_open())
        return;
    m.past_end = m.current > m.line_ends;
    if (m.past_end)
        seek_last_line();
    int length = read_line(m);
    m.record[length] = '\0';
    ++m.current;
    std::memcpy(m.split, m.record, sizeof m.split);
    m.field_count = split_fields(m.split, m.fields, max_fields);
}

void step_back() {
    MergeFile& m = the_file;
    if (m.current < 2) {
        rewind_merge_file();
        return;
    }
    if (m.current > m.line_ends) {
        seek_last_line();
        return;
    }
    long position = m.stream.tell();
    if (position <= 0) {
        rewind_merge_file();
        return;
    }
    // The byte just before the position is the line end of the line last
    // read (when it had one); the line starts after the line end before it.
    if (m.stream.line_start_before(position - 1) < 0) {
        rewind_merge_file();
        return;
    }
    --m.current;
}

void back_to_previous() {
    if (!data_file_open())
        return;
    step_back();
    if (the_file.current > 0)
        step_back();
}

} // namespace label
