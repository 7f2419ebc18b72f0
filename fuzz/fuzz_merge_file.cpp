// Fuzzes the merge data file reader, which links no screen: the input is
// written as the data file, opened and counted, read to the end, walked back
// and moved to its ends, first with every record numbered and then with the
// first record as the field names. Every record read must be the one of its
// number as worked out here from the file's rules: the records split at line
// feeds outside quoted fields, the text decoded (UTF-8 when iconv finds it
// whole, else the Windows-1252 or code page 437 the reader judged, decoded
// here with iconv), cut at record_capacity characters and split into the
// fields the rules give.
#include "fuzz_support.hpp"

#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char32_t replacement = 0xFFFD;

// Bytes decoded with iconv into UTF-32; a byte it cannot take becomes U+FFFD.
// whole tells whether every byte was taken.
std::u32string decode(const char* charset, const std::string& bytes, bool* whole = nullptr) {
    // One converter for each set, opened once and closed at exit.
    struct Converters {
        std::vector<std::pair<std::string, iconv_t>> open;
        ~Converters() {
            for (auto& entry : open)
                ::iconv_close(entry.second);
        }
    };
    static Converters converters;
    auto& open = converters.open;
    auto found = std::find_if(open.begin(), open.end(),
                              [charset](const auto& entry) { return entry.first == charset; });
    if (found == open.end()) {
        iconv_t made = ::iconv_open("UTF-32LE", charset);
        if (made == reinterpret_cast<iconv_t>(-1))
            std::abort();
        found = open.insert(open.end(), {charset, made});
    }
    iconv_t cd = found->second;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::u32string out(bytes.size() + 1, U'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    std::size_t n = 0;
    bool all = true;
    while (in_left > 0) {
        char* to = reinterpret_cast<char*>(out.data() + n);
        std::size_t out_left = (out.size() - n) * sizeof(char32_t);
        std::size_t result = ::iconv(cd, &in, &in_left, &to, &out_left);
        n = static_cast<std::size_t>(reinterpret_cast<char32_t*>(to) - out.data());
        if (result != static_cast<std::size_t>(-1))
            break;
        all = false;
        out[n++] = replacement;
        ++in;
        --in_left;
    }
    out.resize(n);
    if (whole)
        *whole = all;
    return out;
}

// The data of the file as the rules see it: before any Ctrl-Z, without a
// byte-order mark at the start, each CR before a LF dropped; and its records
// as raw bytes, split at the line feeds that lie outside quoted fields. A
// field is quoted when its first character after blanks is a double quote;
// inside, two quotes are one and a lone one closes it; what follows the
// closing quote up to the next comma belongs to no field.
struct ExpectedFile {
    std::string data;
    bool byte_order_mark = false;
    std::vector<std::string> records; // the last one: the text after the last record end
    long record_ends = 0;
    bool trailing = false;
};

ExpectedFile expected_file(const std::uint8_t* bytes, std::size_t size) {
    ExpectedFile e;
    std::string text(reinterpret_cast<const char*>(bytes),
                     std::find(bytes, bytes + size, 0x1A) - bytes);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        e.byte_order_mark = true;
        text.erase(0, 3);
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            e.data += text[i];
    std::string record;
    std::size_t i = 0;
    const std::string& d = e.data;
    auto take = [&] { record += d[i++]; };
    while (i < d.size()) {
        // One field.
        while (i < d.size() && d[i] == ' ')
            take();
        if (i < d.size() && d[i] == '"') {
            take();
            while (i < d.size()) {
                if (d[i] == '"' && i + 1 < d.size() && d[i + 1] == '"') {
                    take();
                    take();
                } else if (d[i] == '"') {
                    take();
                    break;
                } else {
                    take();
                }
            }
        }
        while (i < d.size() && d[i] != ',' && d[i] != '\n')
            take();
        if (i == d.size())
            break;
        if (d[i] == ',') {
            take();
            continue;
        }
        ++i; // the line feed that ends the record
        e.records.push_back(record);
        record.clear();
        ++e.record_ends;
    }
    e.trailing = !record.empty();
    e.records.push_back(record);
    return e;
}

bool utf8_judged(const ExpectedFile& e) {
    bool whole = false;
    decode("UTF-8", e.data, &whole);
    bool high = e.byte_order_mark ||
                std::any_of(e.data.begin(), e.data.end(), [](char c) { return c & 0x80; });
    return whole && high;
}

// A record's text: decoded, cut at record_capacity characters, and ended at
// a NUL as the record buffer's text is.
std::u32string record_text(const char* charset, const std::string& raw) {
    std::u32string text = decode(charset, raw).substr(0, label::record_capacity);
    return text.substr(0, text.find(U'\0'));
}

// The fields of a record's text by the rules: commas between fields, blanks
// before a field skipped, trailing blanks and control characters cut, a
// field opened by a double quote running to the next lone one (a doubled one
// inside is one quote, a line break one blank) and losing what follows the
// closing quote up to the comma.
std::vector<std::u32string> expected_fields(const std::u32string& record) {
    std::vector<std::u32string> fields;
    const std::size_t length = record.size();
    std::size_t p = 0;
    while (fields.size() < static_cast<std::size_t>(label::max_fields) && p < length) {
        while (p < length && record[p] == U' ')
            ++p;
        std::u32string field;
        std::size_t end;
        if (p < length && record[p] == U'"') {
            std::size_t q = p + 1;
            for (; q < length; ++q) {
                if (record[q] != U'"') {
                    field += record[q] == U'\n' ? U' ' : record[q];
                } else if (q + 1 < length && record[q + 1] == U'"') {
                    field += U'"';
                    ++q;
                } else {
                    break;
                }
            }
            end = std::min(record.find(U',', q), length);
        } else {
            end = std::min(record.find(U',', p), length);
            field = record.substr(p, end - p);
        }
        field.erase(0, std::min(field.find_first_not_of(U' '), field.size()));
        while (!field.empty() && (field.back() <= U' ' || (field.back() >= 0x80 && field.back() <= 0x9F)))
            field.pop_back();
        fields.push_back(field);
        p = end + 1;
    }
    return fields;
}

struct Walk {
    const ExpectedFile& expected;
    const char* charset;
    long skipped; // records before record 1: the header

    long last() const {
        return std::max<long>(expected.record_ends - skipped, 0) + 1;
    }

    void check(long number, const char* what) const {
        long current = label::current_record();
        fuzz::require(current == number, what);
        std::size_t index = static_cast<std::size_t>(
            std::min<long>(number - 1 + skipped, static_cast<long>(expected.records.size()) - 1));
        // A header alone leaves no record: nothing is read.
        const std::u32string text =
            skipped > expected.record_ends ? U"" : record_text(charset, expected.records[index]);
        fuzz::require(std::u32string(label::merge_file().record) == text, what);
        std::vector<std::u32string> fields = expected_fields(text);
        fuzz::require(label::field_count() == static_cast<int>(fields.size()),
                      "the record splits into its fields");
        for (int i = 1; i <= label::field_count(); ++i)
            fuzz::require(fields[static_cast<std::size_t>(i - 1)] == label::field_text(i),
                          "each field is cut as the rules say");
    }

    // Reads the next record after a move, as the data window's keys do.
    void after(void (*move)(), long number, const char* what) const {
        move();
        label::read_next_record();
        check(number, what);
    }

    void run() const {
        const long ends = std::max<long>(expected.record_ends - skipped, 0);
        fuzz::require(label::data_line_ends() == ends, "record ends counted to the end");
        after(label::rewind_merge_file, 1, "record 1 read after opening");
        // Forward to the end, and once past it (the last record is read again).
        for (long n = 2; n <= last(); ++n) {
            label::read_next_record();
            check(n, "reading forward gives the next record");
        }
        label::read_next_record();
        check(last(), "reading past the end reads the last record again");
        fuzz::require(label::record_past(label::data_record_count()),
                      "a run over every record ends after the last");

        // Back again, all the way on a file of up to 64 records.
        long back = std::min(last(), 64L);
        for (long i = 0; i < back; ++i) {
            long from = label::current_record();
            after(label::back_to_previous, std::max(from - 1, 1L),
                  "the previous record is the one before");
        }
        after(label::seek_last_line, last(), "the end is the text after the last record end");
        after(label::back_to_previous, std::max(ends, 1L), "back from the end");
        after(label::rewind_merge_file, 1, "the start is record 1");
        label::read_next_record();
        check(std::min(2L, last()), "forward from record 1");

        // A whole run from the top takes every record once and stops.
        label::rewind_merge_file();
        long records = 0;
        for (label::read_next_record(); !label::record_past(label::data_record_count());
             label::read_next_record())
            fuzz::require(++records <= label::data_record_count() + 1, "a run ends");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("DATA.TXT");
    fuzz::write_file(path, data, size);
    label::reset_merge_file();
    const ExpectedFile expected = expected_file(data, size);

    fuzz::require(label::open_merge_stream(path.c_str()), "the data file opens");
    while (label::count_more_lines() >= 0) {
    }
    fuzz::require(label::data_record_count() == expected.record_ends + expected.trailing,
                  "the text after the last record end is one more record");
    const bool utf8 = utf8_judged(expected);
    fuzz::require(label::data_file_utf8() == utf8, "UTF-8 judged as iconv judges it");
    const label::DataCharset judged = label::merge_file().charset;
    fuzz::require(utf8 || judged != label::DataCharset::utf8,
                  "a file that is not UTF-8 is read in another set");
    const char* charset = utf8 ? "UTF-8"
                          : judged == label::DataCharset::windows_1252 ? "WINDOWS-1252"
                                                                       : "CP437";
    Walk{expected, charset, 0}.run();

    // The same file with its first record as the field names.
    label::frame_records(true);
    fuzz::require(label::merge_file().name_count ==
                      static_cast<int>(
                          expected_fields(record_text(charset, expected.records[0])).size()),
                  "the header record gives a name to each of its fields");
    Walk{expected, charset, 1}.run();

    label::reset_merge_file();
    return 0;
}
