// Fuzzes the merge data file reader: the input is written as the data file,
// opened on the headless screen, read to the end, walked back and moved
// through with the navigation keys and the record number prompt. Where no
// line is longer than a record, every record shown must be the line of its
// number, read here independently in text mode, and split into the fields
// the rules give.
#include "fuzz_support.hpp"

#include "host/headless.hpp"
#include "label/display.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"
#include "label/private/print_state.hpp"
#include "label/settings.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The lines of the data as text mode reads them: the data ends at Ctrl-Z,
// a CR before LF is dropped. The text after the last line end is the last
// entry (record line_ends + 1). Each line is cut at a NUL, as the record
// buffer's text is.
struct ExpectedLines {
    std::vector<std::string> lines{std::string()};
    long line_ends = 0;
    bool comparable = true; // no line was split into several records
};

ExpectedLines expected_lines(const std::uint8_t* data, std::size_t size) {
    ExpectedLines e;
    std::string line;
    auto end_line = [&] {
        if (line.size() > static_cast<std::size_t>(label::record_capacity))
            e.comparable = false;
        e.lines.back() = line.substr(0, line.find('\0'));
        line.clear();
    };
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        if (c == '\n') {
            end_line();
            e.lines.emplace_back();
            ++e.line_ends;
        } else {
            line += c;
        }
    }
    end_line();
    return e;
}

// The fields of a record by the data file's rules: commas between fields,
// blanks before a field skipped, trailing blanks and control characters cut
// (bytes of 80h and above count as control characters), a field opened by a
// double quote running to the next one and losing what follows it up to the
// comma.
std::vector<std::string> expected_fields(const std::string& record) {
    std::vector<std::string> fields;
    const std::size_t length = record.size();
    std::size_t p = 0;
    while (fields.size() < static_cast<std::size_t>(label::max_fields) && p < length) {
        while (p < length && record[p] == ' ')
            ++p;
        std::size_t start = p, end, text_end;
        std::size_t close = std::string::npos;
        if (p < length && record[p] == '"') {
            start = p + 1;
            close = record.find('"', start);
        }
        if (close != std::string::npos) {
            text_end = close;
            end = std::min(record.find(',', close), length);
        } else {
            end = text_end = start == p ? std::min(record.find(',', p), length) : length;
        }
        std::string field = record.substr(start, text_end - start);
        field.erase(0, field.find_first_not_of(' '));
        while (!field.empty() && static_cast<signed char>(field.back()) <= ' ')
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

    void key(int code, long number, const char* what) const {
        label::handle_record_key(code);
        check(number, what);
    }

    void move_to(long n) const {
        host::headless_type(std::to_string(n));
        host::headless_push(host::keys::Enter);
        label::move_to_record();
        fuzz::require(host::headless_pending() == 0, "the prompt took the number and Enter");
        long number = n <= 1 ? 1 : n > expected.line_ends ? last() : n;
        check(number, "the record number prompt lands on the record typed");
    }
};

void start() {
    host::headless_start();
    label::reset_display();
    screen::detect_display();
    label::reset_settings(label::Mode::label);
    label::reset_merge_file();
    label::reset_print_state();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzz::scratch_file("DATA.TXT");
    fuzz::write_file(path, data, size);
    start();
    const ExpectedLines expected = expected_lines(data, size);
    const Walk walk{expected};

    label::open_merge_file(path.c_str());
    fuzz::require(label::data_file_open(), "the data file opens");
    fuzz::require(label::data_line_ends() == expected.line_ends, "line ends counted to the end");
    walk.check(1, "record 1 shown after opening");

    // Forward to the end, and once past it (the last line is shown again).
    for (long n = 2; n <= walk.last(); ++n) {
        label::read_record();
        walk.check(n, "reading forward gives the next line");
    }
    label::read_record();
    walk.check(walk.last(), "reading past the end shows the last line again");

    // Back again, all the way on a file of up to 16 records.
    long back = std::min(walk.last(), 16L);
    for (long i = 0; i < back; ++i) {
        long from = label::current_record();
        label::previous_record();
        walk.check(std::max(from - 1, 1L), "the previous record is the line before");
    }

    walk.key(screen::key::end, walk.last(), "End shows the text after the last line end");
    walk.key(screen::key::pgup, std::max(expected.line_ends, 1L), "PgUp from the end");
    walk.key(screen::key::home, 1, "Home shows record 1");
    walk.key(screen::key::pgdn, std::min(2L, walk.last()), "PgDn from record 1");

    // Each way of the record number prompt: forward, back a little, to the
    // ends, and from the top again; going back a long way is the PgUp walk.
    const long ends = expected.line_ends;
    for (long n : {ends / 2, 0L, ends * 3 / 4, ends * 3 / 4 - 2, ends + 3, ends / 2, 1L, ends})
        walk.move_to(n);

    label::reset_merge_file();
    return 0;
}
