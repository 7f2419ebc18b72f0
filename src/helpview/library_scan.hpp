// Walking the members of a help library: the optional preamble, the member
// headers, and recovery from damaged entries. What the scan meets on the way
// is handed back as notes for the caller to report.
#pragma once

#include "helpview/byte_stream.hpp"
#include "helpview/member_header.hpp"

#include <cstdint>

namespace helpview {

struct LibraryScan {
    ByteReader* reader = nullptr;
    bool standard_headers = false; // 27-byte headers (else 87)
    bool header_seen = false;      // a member header was read from this library
    std::int8_t member_method = 0; // method byte of the last header
    bool no_marker = false;        // the whole file was passed over as preamble
};

// What one read_member_header call ran into, in the order to report it.
struct ScanNotes {
    bool bad_entry = false;     // no marker where a member should start
    bool not_help_file = false; // ... and no member anywhere after it
    long skipped = -1;          // bytes passed over to the next member, or -1
    bool bad_header = false;    // a damaged method byte or a cut-off header
    bool unreadable = false;    // a method this reader does not know
    char unreadable_name[member_name_field] = {};
};

// Passes over the preamble up to the first marker. A library that starts
// with the marker has none and switches standard_headers on.
void begin_library(LibraryScan& scan);

// 1 when a member header was read (the reader then stands at the member's
// stored data); 0 at the end of the library, on damage it cannot pass, or
// at a method above 8. notes says what was met on the way.
int read_member_header(LibraryScan& scan, MemberHeader* header, ScanNotes* notes);

// Wildcard match of a member name against a topic pattern ("?" one
// character, "*" the rest of the base name or extension). Both strings are
// upper-cased in place. 1 = match, 0 = no match.
int match_name(char* name, char* pattern);

} // namespace helpview
