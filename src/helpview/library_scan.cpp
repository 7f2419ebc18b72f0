#include "helpview/library_scan.hpp"

#include <cstring>

namespace helpview {

void begin_library(LibraryScan& scan) {
    scan.header_seen = false;
    scan.no_marker = false;
    ByteReader& in = *scan.reader;
    int c = in.get();
    if (c == member_marker) {
        scan.standard_headers = true;
        in.unget();
        return;
    }
    while (c >= 0 && c != member_marker)
        c = in.get();
    if (c == member_marker)
        in.unget();
    else
        scan.no_marker = true;
}

namespace {

// After a byte that is not a marker: reads on to the next marker that is
// followed by a method byte of 0 to 8, leaving the reader at that method
// byte. Returns the number of bytes passed over.
long resynchronise(ByteReader& in) {
    long skipped = 0;
    while (!in.ended) {
        ++skipped;
        if (in.get() != member_marker)
            continue;
        int method = in.get();
        if (method < 0)
            break;
        in.unget();
        if (method <= method_highest)
            break;
    }
    return skipped;
}

bool read_exactly(ByteReader& in, unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        int c = in.get();
        if (c < 0)
            return false;
        bytes[i] = static_cast<unsigned char>(c);
    }
    return true;
}

} // namespace

int read_member_header(LibraryScan& scan, MemberHeader* header, ScanNotes* notes) {
    *notes = ScanNotes{};
    if (scan.reader == nullptr)
        return 0;
    if (scan.no_marker) {
        // Nothing but preamble: there is no member to find.
        scan.no_marker = false;
        notes->bad_entry = true;
        notes->not_help_file = true;
        return 0;
    }
    if (scan.reader->ended)
        return 0;
    ByteReader& in = *scan.reader;
    if (in.get() != member_marker) {
        notes->bad_entry = true;
        long skipped = resynchronise(in);
        if (in.ended && !scan.header_seen) {
            notes->not_help_file = true;
            return 0;
        }
        notes->skipped = skipped;
        if (in.ended)
            return 0;
    }
    int c = in.get();
    scan.member_method = static_cast<std::int8_t>(c < 0 ? -1 : c);
    if (scan.member_method < 0) {
        notes->bad_header = true;
        return 0;
    }
    if (scan.member_method == method_end)
        return 0;
    if (scan.member_method > method_highest) {
        // Only the name is read; the header decoder cuts it as for any member.
        unsigned char bytes[standard_header_size] = {};
        read_exactly(in, bytes, member_name_field);
        MemberHeader unreadable{};
        decode_member_header(bytes, &unreadable);
        notes->unreadable = true;
        std::memcpy(notes->unreadable_name, unreadable.name, member_name_field);
        return 0;
    }
    unsigned char bytes[extended_header_size];
    std::size_t size = scan.standard_headers ? standard_header_size : extended_header_size;
    if (!read_exactly(in, bytes, size)) {
        // A header cut off by the end of the file.
        notes->bad_header = true;
        return 0;
    }
    decode_member_header(bytes, header);
    scan.header_seen = true;
    return 1;
}

} // namespace helpview
