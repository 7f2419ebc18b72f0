// Finding the requested topics among the members of the help library and
// reporting the ones that are not there.
#include "helpview/help_viewer.hpp"
#include "helpview/viewer_state.hpp"
#include "host/video_memory.hpp"
#include "screen/primitives.hpp"

#include <algorithm>
#include <cstring>

namespace helpview {

namespace {

// find_topics sizes its arrays by this; topics past the 25th are neither looked for nor reported.
constexpr int max_topics = 25;

// The part of a topic name after its last "\", else its last "/", else its
// last ":".
const char* topic_pattern(const char* topic) {
    // The separators are tried in this order, wherever they stand: "a\b/c" gives "b/c", as "\" is
    // looked for first. The result points into topic, and is empty when topic ends in the
    // separator found.
    for (char separator : {'\\', '/', ':'}) {
        const char* p = std::strrchr(topic, separator);
        if (p != nullptr)
            return p + 1;
    }
    return topic;
}

void report_notes(const ScanNotes& notes) {
    const char* path = viewer().library_path;
    if (notes.bad_entry)
        viewer_error("Entry in %s is bad.\n", path);
    if (notes.not_help_file)
        viewer_error("%s not a help file.\n", path);
    else if (notes.skipped >= 0)
        viewer_print(" %ld bytes skipped.\n", notes.skipped);
    if (notes.bad_header)
        viewer_error("Bad header in %s\n", path);
    if (notes.unreadable)
        viewer_error("Cannot read %s in %s\n", notes.unreadable_name, path);
}

// A library that cannot be read: said on the cursor's row, cut at its end
// so that nothing scrolls, until a key; then the row is as it was.
void report_unreadable_library() {
    ViewerState& v = viewer();
    int row = get_cursor_row();
    int column = get_cursor_column();
    host::Cell saved[host::screen_cols];
    host::Cell* cells = host::video().cells + row * host::screen_cols;
    std::copy(cells, cells + host::screen_cols, saved);
    char text[max_path_length + 64];
    std::snprintf(text, sizeof text, "Cannot Read File: %s. Any key to continue... ",
                  v.library_path);
    int room = host::screen_cols - column;
    if (static_cast<int>(std::strlen(text)) > room)
        text[room] = '\0';
    screen::put_text(row, column, v.viewer_attribute, text);
    screen::set_cursor(row, column + static_cast<int>(std::strlen(text)) % host::screen_cols);
    screen::read_key();
    std::copy(saved, saved + host::screen_cols, cells);
    screen::set_cursor(row, column);
}

void help_write_at_cursor(const char* text) {
    help_write_at(get_cursor_row(), get_cursor_column(), text);
}

void report_not_found(const char* topic) {
    char text[max_path_length + 40];
    help_write_at_cursor("Help topic ");
    std::snprintf(text, sizeof text, "%s not found", topic);
    help_write_at_cursor(text);
    ++viewer().error_count;
    std::snprintf(text, sizeof text, " in %s. Any key to continue... ", viewer().library_path);
    help_write_at_cursor(text);
    screen::read_key(); // an extended key's second code is read with it
    viewer_print("\n");
}

} // namespace

// Closes what is open first, so it can be called again. The reader is built on the source and the
// source on the file, so they are made in that order; v.scan.reader only borrows the reader.
// Returns 1 once the failure has been reported.
int open_library() {
    ViewerState& v = viewer();
    close_library();
    v.library = dos::dos_open(v.library_path, dos::OpenMode::read, dos::Translation::raw);
    if (!v.library.is_open()) {
        report_unreadable_library();
        return 1;
    }
    v.library_source = std::make_unique<DosFileSource>(v.library);
    v.library_reader = std::make_unique<ByteReader>(*v.library_source);
    v.scan.reader = v.library_reader.get();
    v.scan.standard_headers = v.standard_headers;
    begin_library(v.scan);
    // What begin_library leaves in the scan is kept for the next open.
    v.standard_headers = v.scan.standard_headers;
    return 0;
}

// Reads through the overload that takes the scan and prints its notes at once, before the caller
// acts on the member. Zero ends the loop in find_topics.
int read_member_header(MemberHeader* header) {
    ViewerState& v = viewer();
    ScanNotes notes;
    int got = read_member_header(v.scan, header, &notes);
    report_notes(notes);
    return got;
}

// Goes the other way from open_library: the borrowed pointer is cleared, then each object goes
// before the one it is built on.
void close_library() {
    ViewerState& v = viewer();
    v.scan.reader = nullptr;
    v.library_reader.reset();
    v.library_source.reset();
    v.library.close();
}

// Makes one pass over the library, so topics appear in the library's order and not in the order
// asked for. With a count of 0 or less every member is taken. A member counts for the first
// pattern that matches it.
int find_topics(int count, char** topics) {
    ViewerState& v = viewer();
    if (count > max_topics)
        count = max_topics;
    if (count < 0)
        count = 0;
    const char* patterns[max_topics];
    bool found[max_topics] = {};
    for (int i = 0; i < count; ++i)
        patterns[i] = topic_pattern(topics[i]);

    if (open_library() != 0)
        return 0; // reported, and a key read

    MemberHeader& header = v.header;
    while (read_member_header(&header)) {
        // Starting at 0 skips the matching loop, so that without topics no member is passed over.
        int match = count > 0 ? -1 : 0;
        for (int i = 0; i < count && match < 0; ++i) {
            char name[member_name_field];
            char pattern[max_path_length + 1];
            std::memcpy(name, header.name, sizeof name);
            std::snprintf(pattern, sizeof pattern, "%s", patterns[i]);
            if (match_name(name, pattern))
                match = i;
        }
        if (match < 0) {
            // The stored bytes must be passed before the next header can be read; show_member sees
            // to this itself for a member it takes.
            v.library_reader->skip(header.packed_size);
            continue;
        }
        if (count > 0)
            found[match] = true;
        // A fatal stop ends the search at once, without the reports of topics not found.
        if (show_member(header) != 0) {
            close_library();
            return viewer_stopped;
        }
    }
    close_library();
    for (int i = 0; i < count; ++i)
        if (!found[i])
            report_not_found(topics[i]);
    return 0;
}

} // namespace helpview
