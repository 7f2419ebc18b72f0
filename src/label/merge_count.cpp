// Counting the records of the merge data file at open, in one pass over its
// bytes before any Ctrl-Z, 64 at a time: the record ends, the last of them,
// marks of record starts to go back from, and (unless the user named one)
// the character set. Then the records are numbered, with or without a header
// record in front.
#include "label/private/merge_state.hpp"
#include "label/private/text_check.hpp"

#include <algorithm>
#include <cstring>

namespace label {

namespace {
// The character set the user chose for every run, and its converter.
std::string chosen_name;
IconvHandle chosen_converter;

// Every other mark goes, and later ones are set twice as far apart.
void thin_marks(RecordMarks& k) {
    int kept = 0;
    for (int i = 0; i < k.count; i += 2)
        k.marks[kept++] = k.marks[i];
    k.count = kept;
    k.spacing *= 2;
}

// A record start to go back from: the one after the last end in the chunk.
void add_mark(RecordMarks& k, const CountState& c, std::uint64_t ends, long at) {
    if (k.count == mark_capacity)
        thin_marks(k);
    long start = at + 64 - __builtin_clzll(ends);
    k.marks[k.count++] = {c.ends + 1, start};
    k.next_offset = start + k.spacing;
}

// Counts the records of a run of whole chunks: the loop the count spends
// its time in, made once for each way of classifying bytes.
template <typename Chunks>
[[gnu::always_inline]] inline void count_chunks(MergeFile& m, const unsigned char* chunk,
                                                std::size_t count, long at) {
    CountState& c = m.count;
    const bool judging = !chosen_converter;
    for (; count > 0; --count, chunk += chunk_size, at += static_cast<long>(chunk_size)) {
        ChunkBits bits = classify_chunk<Chunks>(chunk);
        std::uint64_t ends = scan_chunk(c.scan, chunk, bits);
        if (judging)
            check_text_chunk<Chunks>(c.text, chunk, bits.high);
        if (!ends)
            continue;
        if (c.ends == 0)
            c.first_end = at + __builtin_ctzll(ends) + 1;
        c.ends += count_bits(ends);
        c.last_ends = ends;
        c.last_ends_at = at;
        if (at >= m.marks.next_offset)
            add_mark(m.marks, c, ends, at);
    }
}

__attribute__((flatten)) void count_chunks_plain(MergeFile& m, const unsigned char* chunk, std::size_t count, long at) {
    count_chunks<PlainChunks>(m, chunk, count, at);
}

#if defined(__x86_64__)
// Flattened, so that the AVX2 comparisons are inlined into it.
__attribute__((target("avx2"), flatten)) void count_chunks_avx2(MergeFile& m, const unsigned char* chunk,
                                                       std::size_t count, long at) {
    count_chunks<Avx2Chunks>(m, chunk, count, at);
}
#endif

void count_run(MergeFile& m, const unsigned char* chunk, std::size_t count, long at) {
#if defined(__x86_64__)
    if (have_avx2()) {
        count_chunks_avx2(m, chunk, count, at);
        return;
    }
#endif
    count_chunks_plain(m, chunk, count, at);
}

// The bytes a byte-order mark takes at the start of the file (0 or 3).
long skip_byte_order_mark(dos::DosFile& f) {
    static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
    for (unsigned char b : mark) {
        if (f.get() != b) {
            f.seek(0);
            return 0;
        }
    }
    return 3;
}
} // namespace

bool choose_data_charset(const char* name) {
    chosen_name.clear();
    chosen_converter.reset();
    if (!name || !name[0])
        return true;
    chosen_converter = open_named_charset(name);
    if (chosen_converter)
        chosen_name = name;
    return chosen_converter != nullptr;
}

void* chosen_charset() {
    return chosen_converter.get();
}

bool data_file_utf8() {
    const MergeFile& m = merge_file();
    return m.stream.is_open() &&
           (m.charset == DataCharset::utf8 ||
            (m.charset == DataCharset::named && names_utf8(chosen_name.c_str())));
}

bool open_merge_stream(const char* name) {
    MergeFile& m = merge_file();
    m.stream.close();
    m.line_ends = m.last_line_offset = m.current = 0;
    m.trailing_line = m.past_end = false;
    m.count = {};
    m.marks.count = 0;
    m.marks.spacing = first_mark_spacing;
    m.marks.next_offset = first_mark_spacing;
    m.recent.count = 0;
    m.name_count = 0;
    m.stream = dos::dos_open(name, dos::OpenMode::read, dos::Translation::text);
    if (!m.stream.is_open())
        return false;
    m.bom_length = skip_byte_order_mark(m.stream);
    m.data_start = m.bom_length;
    m.count.data_end = m.bom_length;
    return true;
}

long count_more_lines() {
    MergeFile& m = merge_file();
    CountState& c = m.count;
    if (c.done)
        return -1;
    const bool judging = !chosen_converter;
    auto each = [&m](const unsigned char* chunk, std::size_t count, long at) {
        count_run(m, chunk, count, at);
        return true;
    };
    long before = c.ends;
    long offset = m.stream.tell();
    std::span<const unsigned char> block = m.stream.read_block();
    if (block.empty()) {
        c.chunks.finish(each);
        c.done = true;
        if (judging) {
            // A byte-order mark says UTF-8 also of a file that is otherwise ASCII.
            c.text.high_bytes = c.text.high_bytes || m.bom_length > 0;
            m.charset = judge_charset(c.text);
        } else {
            m.charset = DataCharset::named;
        }
        frame_records(m.names_first);
    } else {
        c.data_end = offset + static_cast<long>(block.size());
        c.chunks.feed(block.data(), block.size(), offset, each);
    }
    return c.ends - before;
}

void frame_records(bool names_first) {
    MergeFile& m = merge_file();
    const CountState& c = m.count;
    m.names_first = names_first;
    // A file of a header alone has no records.
    m.data_start = !names_first ? m.bom_length : c.ends > 0 ? c.first_end : c.data_end;
    m.line_ends = names_first && c.ends > 0 ? c.ends - 1 : c.ends;
    const long last_end = c.ends > 0 ? c.last_ends_at + 64 - __builtin_clzll(c.last_ends) : 0;
    m.last_line_offset = std::max(last_end, m.data_start);
    m.trailing_line = c.data_end > m.last_line_offset;
    m.current = 0;
    m.past_end = false;
    m.name_count = 0;
    if (names_first) {
        m.stream.seek(m.bom_length);
        read_record_text(m, m.names_split);
        m.name_count = split_fields(m.names_split, m.names, max_fields);
    }
}

} // namespace label
