// The merge data file: opening it and counting its lines, reading one record
// at a time, and stepping back by scanning for the previous line end. Only
// offsets are kept; the file itself is never loaded.
#include "label/merge_file.hpp"

#include "host/terminal.hpp"
#include "label/private/merge_state.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace label {

namespace {
MergeFile the_file;

// How far behind the byte in hand the stream's buffer is filled when a
// backward scan leaves what is buffered: well inside one buffer, so that a
// run of steps back reads the file about once per this many bytes.
constexpr long back_window = 32768;

bool name_byte(unsigned char c) {
    return c >= 0x21 && c <= 0x7F;
}

bool buffered(const host::DosFile& f, long offset) {
    return offset >= f.buffer_offset && offset < f.buffer_offset + static_cast<long>(f.fill);
}

// Moves the read position; inside the bytes the stream holds this is only a
// new index into its buffer (the end of data, if reached, stays reached), so
// stepping back record by record costs no reading.
void seek_near(host::DosFile& f, long offset) {
    if (buffered(f, offset) ||
        (f.fill > 0 && offset == f.buffer_offset + static_cast<long>(f.fill)))
        f.pos = static_cast<std::size_t>(offset - f.buffer_offset);
    else
        f.seek(offset);
}

// Raw offset of the last LF at an offset of at most limit, or -1. Scans back
// from limit through the buffer, filling it from behind when it runs out.
long last_line_feed_at_or_before(host::DosFile& f, long limit) {
    // Bytes as they are: a CR LF pair ends in the same LF either way.
    host::Translation saved = f.translation;
    f.translation = host::Translation::raw;
    long found = -1;
    for (long at = limit; at >= 0 && found < 0; --at) {
        if (!buffered(f, at)) {
            long low = at - back_window + 1;
            if (low < 0)
                low = 0;
            if (!f.seek(low) || f.get() < 0)
                break;
            long end = f.buffer_offset + static_cast<long>(f.fill) - 1;
            if (end < at)
                at = end; // the file is shorter now than when it was counted
        }
        if (f.buffer[at - f.buffer_offset] == '\n')
            found = at;
    }
    f.translation = saved;
    return found;
}
} // namespace

MergeFile& merge_file() {
    return the_file;
}

void reset_merge_file() {
    the_file.stream.close();
    the_file.line_ends = 0;
    the_file.last_line_offset = 0;
    the_file.current = 0;
    the_file.record[0] = '\0';
    the_file.split[0] = '\0';
    the_file.field_count = 0;
    the_file.flow_row = 0;
    the_file.flow_col = 0;
}

bool data_file_open() {
    return the_file.stream.is_open();
}

const char* data_file_name() {
    return settings().data_file;
}

int field_count() {
    return the_file.field_count;
}

const char* field_text(int n) {
    if (n < 1 || n > the_file.field_count)
        return "";
    return the_file.fields[n - 1];
}

void set_data_file_name(const char* name) {
    set_text(settings().data_file, name);
}

long data_line_ends() {
    return the_file.line_ends;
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

void close_merge_file() {
    the_file.stream.close();
}

void open_merge_file(const char* name) {
    MergeFile& m = the_file;
    char copy[name_capacity + 1];
    set_text(copy, name);
    m.line_ends = 0;
    m.last_line_offset = 0;
    m.current = 0;
    screen::trim_right(copy);
    for (char* p = copy; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));

    m.stream.close();
    int n = 0;
    while (copy[n] && name_byte(static_cast<unsigned char>(copy[n])))
        ++n;
    copy[n] = '\0';
    char* stored = settings().data_file;
    set_text(settings().data_file, copy);
    if (!stored[0])
        return;

    m.stream = host::dos_open(stored, host::OpenMode::read, host::Translation::text);
    if (!m.stream.is_open()) {
        screen::put_text(15, 10, screen::reverse_attr(), "Cannot Open Data File");
        screen::put_text(17, 10, screen::reverse_attr(), stored);
        return;
    }

    flow_text(stored);
    flow_text(" - Locating End Of Data.");
    host::DosFile& f = m.stream;
    for (int c = f.get(); c >= 0; c = f.get()) {
        if (c != '\n')
            continue;
        m.last_line_offset = f.tell();
        ++m.line_ends;
        flow_text(".");
        if ((m.line_ends & 1023) == 0)
            host::present_lazy(); // let the dots be seen on a long count
    }
    rewind_merge_file();
    read_record();
}

void read_record() {
    MergeFile& m = the_file;
    clear_data_window();
    m.field_count = 0;
    if (!m.stream.is_open())
        return;
    if (m.current > m.line_ends)
        seek_last_line();

    host::DosFile& f = m.stream;
    int length = 0;
    int c = f.get();
    while (c >= 0 && c != '\n') {
        m.record[length++] = static_cast<char>(c);
        if (length == record_capacity)
            break;
        c = f.get();
    }
    if (length == record_capacity) {
        // A line of exactly the record size keeps its own line end; a longer
        // one goes on as the next record.
        long here = f.tell();
        int next = f.get();
        if (next >= 0 && next != '\n')
            seek_near(f, here);
    }
    m.record[length] = '\0';
    ++m.current;

    m.flow_row = data_top;
    m.flow_col = data_left;
    char header[40];
    std::snprintf(header, sizeof header, " Record: %ld  ", m.current);
    flow_text(header);
    split_record();
    host::present_lazy(); // long runs of records (printing, moving) stay visible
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
    long before = last_line_feed_at_or_before(m.stream, position - 2);
    seek_near(m.stream, before + 1);
    --m.current;
}

void previous_record() {
    if (data_file_open()) {
        step_back();
        if (the_file.current > 0)
            step_back();
    }
    read_record();
}

void reshow_record() {
    if (the_file.current < 2) {
        previous_record();
        return;
    }
    previous_record();
    read_record();
}

} // namespace label
