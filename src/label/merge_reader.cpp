// Reading the merge data file one record at a time: its bytes up to the line
// feed that ends it outside quotes, decoded into Unicode and cut at
// record_capacity characters (the rest of a longer record is skipped, never
// read as the next), then split into fields. Going back reads forward from
// the nearest record start remembered by the count. The file itself is
// never loaded.
#include "label/private/merge_state.hpp"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include <locale.h>

namespace label {

namespace {
MergeFile the_file;

// Reads on from the stream's position in state s, 64 bytes at a time, and
// calls found(offset after it) for each record end until it returns false.
// Returns the offset after the last end taken, or -1 when the data ended
// first.
template <typename Found> long scan_forward(MergeFile& m, ScanState s, Found&& found) {
    ChunkStream chunks;
    long stop = -1;
    auto each = [&](const unsigned char* chunk, std::size_t count, long at) {
        for (; count > 0; --count, chunk += chunk_size, at += static_cast<long>(chunk_size)) {
            std::uint64_t ends = scan_chunk(s, chunk, classify_chunk<PlainChunks>(chunk));
            for (; ends != 0; ends &= ends - 1) {
                long after = at + __builtin_ctzll(ends) + 1;
                if (!found(after)) {
                    stop = after;
                    return false;
                }
            }
        }
        return true;
    };
    while (stop < 0) {
        long offset = m.stream.tell();
        std::span<const unsigned char> block = m.stream.read_block();
        if (block.empty()) {
            chunks.finish(each);
            break;
        }
        chunks.feed(block.data(), block.size(), offset, each);
    }
    return stop;
}

// Where the record a scan is in ends within data: the index of the line
// feed that ends it, or size when it goes on past the data (s is then the
// state after the data). 64 bytes at a time, the tail byte by byte.
template <typename Chunks>
std::size_t record_end_in(ScanState& s, const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    for (; i + chunk_size <= size; i += chunk_size)
        if (std::uint64_t ends = scan_chunk(s, data + i, classify_chunk<Chunks>(data + i)))
            return i + static_cast<std::size_t>(__builtin_ctzll(ends));
    for (; i < size; ++i)
        if (scan_byte(s, data[i]))
            return i;
    return size;
}

#if defined(__x86_64__)
// Flattened, so that the AVX2 comparisons are inlined into it.
__attribute__((target("avx2"), flatten)) std::size_t record_end_avx2(ScanState& s,
                                                                     const unsigned char* data,
                                                                     std::size_t size) {
    return record_end_in<Avx2Chunks>(s, data, size);
}
#endif

std::size_t record_end(ScanState& s, const unsigned char* data, std::size_t size) {
#if defined(__x86_64__)
    if (have_avx2())
        return record_end_avx2(s, data, size);
#endif
    return record_end_in<PlainChunks>(s, data, size);
}

// A record's bytes as text mode reads them (the CR of a CR LF dropped),
// the first raw_record_capacity kept.
struct RecordBytes {
    unsigned char* raw;
    std::size_t kept = 0;
    bool pending_cr = false; // a CR ended the last piece: its LF may follow
    bool full = false;       // bytes were left out

    void put(const unsigned char* data, std::size_t size) {
        std::size_t room = raw_record_capacity - kept;
        std::size_t take = size < room ? size : room;
        std::memcpy(raw + kept, data, take);
        kept += take;
        full = full || take < size;
    }
    void add(const unsigned char* data, std::size_t size) {
        static constexpr unsigned char cr = '\r';
        if (size > 0 && pending_cr) {
            pending_cr = false;
            if (data[0] != '\n')
                put(&cr, 1);
        }
        while (size > 0) {
            const void* found = std::memchr(data, '\r', size);
            std::size_t run =
                found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data)
                      : size;
            put(data, run);
            if (!found)
                return;
            if (run + 1 == size) {
                pending_cr = true;
                return;
            }
            if (data[run + 1] != '\n')
                put(&cr, 1);
            data += run + 1;
            size -= run + 1;
        }
    }
    // The record ended at a line feed (or at the end of data).
    void finish(bool at_line_feed) {
        static constexpr unsigned char cr = '\r';
        if (pending_cr && !at_line_feed)
            put(&cr, 1);
        pending_cr = false;
    }
};

// The record numbers the marks and the recent starts count, from the
// file's first record, the header included.
long counted(const MergeFile& m, long record) {
    return record + (m.names_first && m.count.ends > 0 ? 1 : 0);
}

// Moves back to a record start found before. Every start but the first
// follows the line feed that ends the record before it, so the stream's
// backward step lands on it, and fills its buffer from half a buffer before:
// a run of steps back reads once per half a buffer.
bool seek_back_to(MergeFile& m, long start) {
    if (start > m.bom_length && m.stream.line_start_before(start) == start)
        return true;
    return m.stream.seek(start) == 0;
}

// Moves to the start of record n (counted from the file's first record):
// from the recent starts, or by reading forward from the nearest mark before
// it, remembering the starts passed. False when the file cannot be read.
bool seek_counted_record(MergeFile& m, long n) {
    RecentStarts& r = m.recent;
    if (n >= r.first_record && n < r.first_record + r.count)
        return seek_back_to(m, r.offsets[n - r.first_record]);
    const RecordMarks& k = m.marks;
    const RecordMark* mark = std::upper_bound(
        k.marks, k.marks + k.count, n, [](long record, const RecordMark& x) { return record < x.record; });
    RecordMark from = mark == k.marks ? RecordMark{1, m.bom_length} : mark[-1];
    long first = std::max(from.record, n - recent_capacity + 1);
    r.first_record = first;
    r.count = 0;
    auto remember = [&r, first](long record, long offset) {
        if (record >= first)
            r.offsets[r.count++] = offset;
    };
    remember(from.record, from.offset);
    if (m.stream.seek(from.offset) != 0)
        return false;
    long record = from.record;
    if (record < n) {
        long end = scan_forward(m, ScanState::field_start, [&](long after) {
            remember(++record, after);
            return record < n;
        });
        if (end < 0) {
            r.count = 0;
            return false;
        }
    }
    return seek_back_to(m, r.offsets[r.count - 1]);
}

// Case folding for names: the C library's, in a locale that knows Unicode.
char32_t fold(char32_t c) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return unicode ? static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), unicode)) : c;
}

bool same_name(std::u32string_view a, const char32_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return i == a.size() && !b[i];
}
} // namespace

MergeFile& merge_file() {
    return the_file;
}

void reset_merge_file() {
    MergeFile& m = the_file;
    m.stream.close();
    m.line_ends = m.last_line_offset = m.current = 0;
    m.trailing_line = m.past_end = false;
    m.charset = DataCharset::cp437;
    m.bom_length = 0;
    m.names_first = false;
    m.data_start = 0;
    m.count = {};
    m.marks.count = 0;
    m.recent.count = 0;
    m.record[0] = U'\0';
    m.split[0] = U'\0';
    m.field_count = 0;
    m.name_count = 0;
}

bool data_file_open() {
    return the_file.stream.is_open();
}

int field_count() {
    return the_file.field_count;
}

const char32_t* field_text(int n) {
    if (n < 1 || n > the_file.field_count)
        return U"";
    return the_file.fields[n - 1];
}

std::u32string_view field_view(int n) {
    if (n < 1 || n > the_file.field_count)
        return {};
    return {the_file.fields[n - 1], static_cast<std::size_t>(the_file.field_lengths[n - 1])};
}

int field_number(std::u32string_view name) {
    const MergeFile& m = the_file;
    for (int i = 0; i < m.name_count; ++i)
        if (same_name(name, m.names[i]))
            return i + 1;
    return 0;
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
        if (value < 100000000000L) // far beyond any record count; no overflow
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (end)
        *end = p;
    return negative ? -value : value;
}

void rewind_merge_file() {
    the_file.stream.seek(the_file.data_start);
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

int read_record_text(MergeFile& m, char32_t* out) {
    ScanState s = ScanState::field_start;
    RecordBytes bytes{m.raw};
    const long start = m.stream.tell();
    bool at_line_feed = false;
    for (;;) {
        long at = m.stream.tell();
        std::span<const unsigned char> block = m.stream.read_block();
        if (block.empty())
            break;
        std::size_t end = record_end(s, block.data(), block.size());
        bytes.add(block.data(), end);
        if (end < block.size()) {
            at_line_feed = true;
            m.stream.seek(at + static_cast<long>(end) + 1);
            break;
        }
        // The rest of a record too long to keep is passed over to its end;
        // but no end follows the text after the last one.
        if (bytes.full && start >= m.last_line_offset)
            break;
    }
    bytes.finish(at_line_feed);
    int length = decode_text(m.charset, chosen_charset(), m.raw, bytes.kept, out, record_capacity);
    out[length] = U'\0';
    return length;
}

void read_next_record() {
    MergeFile& m = the_file;
    m.field_count = 0;
    if (!m.stream.is_open())
        return;
    m.past_end = m.current > m.line_ends;
    if (m.past_end)
        seek_last_line();
    int length = read_record_text(m, m.record);
    ++m.current;
    std::memcpy(m.split, m.record, (static_cast<std::size_t>(length) + 1) * sizeof(char32_t));
    m.field_count = split_fields(m.split, m.fields, max_fields, m.field_lengths);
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
    // To the start of the record last read.
    if (!seek_counted_record(m, counted(m, m.current))) {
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
