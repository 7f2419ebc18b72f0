// Fuzzes the merge data file reader, which links no screen: the input is
// written as the data file, opened and counted, read to the end, walked back
// and moved to its ends. Where no line is longer than a record, every record
// read must be the line of its number, read here independently in text mode
// (and, when the data is UTF-8, decoded here with iconv into code page 437),
// and split into the fields the rules give.
#include "fuzz_support.hpp"

#include "host/cp437.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"

#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The data before a Ctrl-Z as UTF-32, or false when it is not UTF-8 with a
// byte above 127 (iconv refuses malformed input, overlong forms and
// surrogates).
bool utf8_text(const std::uint8_t* data, std::size_t size, std::u32string& out) {
    std::size_t length = std::find(data, data + size, 0x1A) - data;
    if (std::all_of(data, data + length, [](std::uint8_t b) { return b < 0x80; }))
        return false;
    iconv_t cd = ::iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        std::abort();
    out.assign(length, U'\0');
    char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t in_left = length, out_left = length * sizeof(char32_t);
    bool whole =
        ::iconv(cd, &in, &in_left, &to, &out_left) != static_cast<std::size_t>(-1) && in_left == 0;
    ::iconv_close(cd);
    out.resize(out.size() - out_left / sizeof(char32_t));
    return whole;
}

// The lines of the data as text mode reads them: the data ends at Ctrl-Z,
// a CR before LF is dropped; a UTF-8 file is turned into code page 437 ("?"
// for a character without a glyph there, the byte-order mark dropped). The
// text after the last line end is the last entry (record line_ends + 1).
// Each line is cut at a NUL, as the record buffer's text is.
struct ExpectedLines {
    std::vector<std::string> lines{std::string()};
    long line_ends = 0;
    bool trailing = false; // text after the last line end
    bool utf8 = false;
    bool comparable = true; // no line was split into several records
};

ExpectedLines expected_lines(const std::uint8_t* data, std::size_t size) {
    ExpectedLines e;
    std::u32string text;
    e.utf8 = utf8_text(data, size, text);
    if (!e.utf8)
        text.assign(data, std::find(data, data + size, 0x1A));
    std::string line;
    auto end_line = [&] {
        if (line.size() > static_cast<std::size_t>(label::record_capacity))
            e.comparable = false;
        e.lines.back() = line.substr(0, line.find('\0'));
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
            continue;
        if (c == U'\n') {
            end_line();
            e.lines.emplace_back();
            ++e.line_ends;
            e.trailing = false;
            continue;
        }
        e.trailing = true;
        if (!e.utf8 || c < 0x80)
            line += static_cast<char>(c);
        else if (c != 0xFEFF)
            line += static_cast<char>(std::max(host::cp437_from_unicode(c), int{'?'}));
    }
    end_line();
    return e;
}

// The fields of a record by the data file's rules: commas between fields,
// blanks before a field skipped, trailing blanks and control characters cut
// (bytes of 80h and above are letters), a field opened by a double quote
// running to the next lone one, a doubled quote inside standing for one,
// and losing what follows the closing quote up to the comma.
std::vector<std::string> expected_fields(const std::string& record) {
    std::vector<std::string> fields;
    const std::size_t length = record.size();
    std::size_t p = 0;
    while (fields.size() < static_cast<std::size_t>(label::max_fields) && p < length) {
        while (p < length && record[p] == ' ')
            ++p;
        std::string field;
        std::size_t end;
        if (p < length && record[p] == '"') {
            std::size_t q = p + 1;
            for (; q < length; ++q) {
                if (record[q] != '"') {
                    field += record[q];
                } else if (q + 1 < length && record[q + 1] == '"') {
                    field += '"';
                    ++q;
                } else {
                    break;
                }
            }
            end = std::min(record.find(',', q), length);
        } else {
            end = std::min(record.find(',', p), length);
            field = record.substr(p, end - p);
        }
        field.erase(0, std::min(field.find_first_not_of(' '), field.size()));
        while (!field.empty() && static_cast<unsigned char>(field.back()) <= ' ')
            field.pop_back();
        fields.push_back(field);
        p = end + 1;
    }
    return fields;
}

struct Walk {
    const ExpectedLines& expected;

    long last() const { return expected.line_ends + 1; }

    void check(long number, const char* what) const {
        long current = label::current_record();
        fuzz::require(current >= 1 && current <= last(), "the record in hand is in the file");
        // A split line takes more than one record number, so the numbers
        // match the lines only without one.
        if (expected.comparable) {
            fuzz::require(current == number, what);
            const std::string& line = expected.lines[static_cast<std::size_t>(number - 1)];
            fuzz::require(label::merge_file().record == line, what);
            std::vector<std::string> fields = expected_fields(line);
            fuzz::require(label::field_count() == static_cast<int>(fields.size()),
                          "the record splits into its fields");
            for (int i = 1; i <= label::field_count(); ++i)
                fuzz::require(fields[static_cast<std::size_t>(i - 1)] == label::field_text(i),
                              "each field is cut as the rules say");
        }
        fuzz::require(label::field_count() >= 0 && label::field_count() <= label::max_fields,
                      "field count within the table");
    }

    // Reads the next record after a move, as the data window's keys do.
    void after(void (*move)(), long number, const char* what) const {
        move();
        label::read_next_record();
        check(number, what);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("DATA.TXT");
    fuzz::write_file(path, data, size);
    label::reset_merge_file();
    const ExpectedLines expected = expected_lines(data, size);
    const Walk walk{expected};

    fuzz::require(label::open_merge_stream(path.c_str()), "the data file opens");
    while (label::count_more_lines() >= 0) {
    }
    fuzz::require(label::data_line_ends() == expected.line_ends, "line ends counted to the end");
    fuzz::require(label::data_record_count() == expected.line_ends + expected.trailing,
                  "the text after the last line end is one more record");
    fuzz::require(label::data_file_utf8() == expected.utf8, "UTF-8 judged as iconv judges it");
    walk.after(label::rewind_merge_file, 1, "record 1 read after opening");

    // Forward to the end, and once past it (the last line is read again).
    for (long n = 2; n <= walk.last(); ++n) {
        label::read_next_record();
        walk.check(n, "reading forward gives the next line");
    }
    label::read_next_record();
    walk.check(walk.last(), "reading past the end reads the last line again");
    fuzz::require(label::record_past(label::data_record_count()),
                  "a run over every record ends after the last");

    // Back again, all the way on a file of up to 16 records.
    long back = std::min(walk.last(), 16L);
    for (long i = 0; i < back; ++i) {
        long from = label::current_record();
        walk.after(label::back_to_previous, std::max(from - 1, 1L),
                   "the previous record is the line before");
    }

    walk.after(label::seek_last_line, walk.last(), "the end is the text after the last line end");
    walk.after(label::back_to_previous, std::max(expected.line_ends, 1L), "back from the end");
    walk.after(label::rewind_merge_file, 1, "the start is record 1");
    label::read_next_record();
    walk.check(std::min(2L, walk.last()), "forward from record 1");

    // A whole run from the top takes every record once and stops.
    label::rewind_merge_file();
    long records = 0;
    for (label::read_next_record(); !label::record_past(label::data_record_count());
         label::read_next_record())
        fuzz::require(++records <= label::data_record_count() + 1, "a run ends");

    label::reset_merge_file();
    return 0;
}
