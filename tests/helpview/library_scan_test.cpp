// Walking a help library: preamble and header sizes, recovery from damaged
// entries, and the wildcard rules topics are matched by.
#include "helpview/library_scan.hpp"
#include "unpack_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace helpview_test;

// Builds small library images from strings and walks them with the scanner, recording what each
// step reports. member gives one complete entry, which the tests join with preambles, garbage,
// cut-off headers or end_mark. scan_all then calls begin_library once and read_member_header until
// it returns 0, passing over the data without unpacking it. The names and notes it collects are
// what the tests check. The wildcard test at the end stands apart and calls match_name directly.
std::string member(const std::string& name, const std::string& text, bool extended,
                   int method = method_stored) {
    MemorySink out;
    PackedMember m{method, text};
    write_member(out, header_for(name, text, text.size()), m, extended);
    return out.bytes;
}

// A marker followed by method 0 ends a library. It is built with bytes because a string made from
// a literal would stop at the zero.
std::string end_mark() {
    return bytes({0x1A, 0});
}

struct Scan {
    std::vector<std::string> names;
    std::vector<ScanNotes> notes; // one per read_member_header call
    bool standard_headers;
};

Scan scan_all(const std::string& image, bool standard = false) {
    MemorySource source(image.data(), image.size());
    ByteReader reader(source);
    LibraryScan scan;
    scan.reader = &reader;
    scan.standard_headers = standard;
    begin_library(scan);
    Scan result;
    MemberHeader h;
    ScanNotes notes;
    // The bound turns a scan that never reports an end into a failed check instead of an endless
    // loop; images here must stay below 100 members.
    for (int guard = 0; guard < 100; ++guard) {
        int got = read_member_header(scan, &h, &notes);
        // Notes are kept before the result is looked at, so notes[i] belongs to the call that gave
        // names[i], and the call that ended the scan adds one last entry.
        result.notes.push_back(notes);
        if (!got)
            break;
        result.names.push_back(h.name);
        // The reader stands at the start of the data after a header, and this skip takes it to the
        // next marker.
        reader.skip(h.packed_size);
    }
    // Read back after the scan because the scanner can change the flag that was passed in.
    result.standard_headers = scan.standard_headers;
    return result;
}

TEST(LibraryScan, PlainArchiveUsesStandardHeaders) {
    Scan s = scan_all(member("ONE", "1", false) + member("TWO.TXT", "22", false) + end_mark());
    // scan_all passed false, so the true found here was set by the scanner, on an image that
    // begins with a member and has no preamble.
    EXPECT_TRUE(s.standard_headers);
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE", "TWO.TXT"}));
}

TEST(LibraryScan, PreambleIsPassedOverAndExtendedHeadersRead) {
    Scan s = scan_all("Help library\r\nfor the label program\r\n" + member("ONE", "1", true) +
                      member("TWO", "22", true) + end_mark());
    EXPECT_FALSE(s.standard_headers);
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE", "TWO"}));
}

TEST(LibraryScan, TextOnlyFileIsNotAHelpFile) {
    Scan s = scan_all("just some text, no members at all\n");
    ASSERT_EQ(s.notes.size(), 1u);
    EXPECT_TRUE(s.notes[0].bad_entry);
    EXPECT_TRUE(s.notes[0].not_help_file);
    EXPECT_TRUE(s.names.empty());
}

TEST(LibraryScan, GarbageBetweenMembersIsSkippedAndCounted) {
    Scan s = scan_all(member("ONE", "1", false) + "xy" + member("TWO", "22", false) + end_mark());
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE", "TWO"}));
    ASSERT_GE(s.notes.size(), 2u);
    EXPECT_TRUE(s.notes[1].bad_entry);
    // The note belongs to the call that passed over x and y and then returned TWO. Since a member
    // had already been read, the file still counts as a help file.
    EXPECT_FALSE(s.notes[1].not_help_file);
    EXPECT_EQ(s.notes[1].skipped, 2);
}

TEST(LibraryScan, RecoveryPassesOverAMarkerWithoutAMemberMethod) {
    // 1A 41 inside the garbage is no member start; the scan goes on to the real one.
    Scan s = scan_all(member("ONE", "1", false) + "x\x1A\x41z" + member("TWO", "2", false));
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE", "TWO"}));
    // All four garbage bytes count as skipped, the false marker and the byte after it included.
    // The image has no end mark, so the scan ends with the data.
    EXPECT_EQ(s.notes[1].skipped, 4);
}

TEST(LibraryScan, UnknownMethodEndsTheScanNamingTheMember) {
    // Unlike garbage, an entry with a whole header but an unknown method stops the scan, so TWO is
    // not reached although it is sound.
    std::string image = member("ONE", "1", false) + member("NINE.DAT", "9", false, 9) +
                        member("TWO", "2", false) + end_mark();
    Scan s = scan_all(image);
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE"}));
    EXPECT_TRUE(s.notes.back().unreadable);
    EXPECT_STREQ(s.notes.back().unreadable_name, "NINE.DAT");
}

// In each image the marker stands right where the next member should begin, so it is judged as a
// damaged header and not skipped as garbage. The 40 bytes in the first case exceed a 27-byte
// header, so the method byte is what fails there and not a lack of data.
TEST(LibraryScan, DamagedHeadersEndTheScan) {
    struct Case {
        std::string image;
    } cases[] = {
        {member("ONE", "1", false) + bytes({0x1A, 0x85}) + std::string(40, 'x')}, // method 85h
        {member("ONE", "1", false) + bytes({0x1A, 0x02, 'T', 'W'})},              // cut-off header
        {member("ONE", "1", false) + bytes({0x1A})},                              // no method byte
    };
    for (const Case& c : cases) {
        Scan s = scan_all(c.image);
        EXPECT_EQ(s.names, (std::vector<std::string>{"ONE"}));
        EXPECT_TRUE(s.notes.back().bad_header);
    }
}

TEST(LibraryScan, MemberSizeBeyondTheFileEndsTheScan) {
    std::string image = member("ONE", "1", false);
    // After marker and method come 13 name bytes, so the size occupies offsets 15 to 18, lowest
    // byte first. Setting the first to FF and the last to 7F gives 0x7F0000FF, or 2,130,706,687,
    // which is still positive as a signed 32-bit number.
    image[2 + 13] = '\xFF'; // packed_size far beyond the file
    image[2 + 16] = '\x7F';
    Scan s = scan_all(image + end_mark());
    EXPECT_EQ(s.names, (std::vector<std::string>{"ONE"}));
}

TEST(LibraryScan, EmptyFileHasNoMembers) {
    Scan s = scan_all("");
    EXPECT_TRUE(s.names.empty());
}

// The less expected rules are that a question mark at the end may match nothing, so SETUP fits
// SETUP?, and that HELP fits HELP.* without having a dot. A pattern without a dot does not cover a
// name with an extension.
TEST(MatchName, WildcardsFollowTheViewersRules) {
    struct Case {
        const char* name;
        const char* pattern;
        int expected;
    } cases[] = {
        {"MAINLABL", "MAINLABL", 1},
        {"mainlabl", "MainLabl", 1},
        {"MAINLABL", "MAIN*", 1},
        {"MAINENV", "MAIN*", 1},
        {"SETUPE", "SETUP?", 1},
        {"SETUP", "SETUP?", 1},
        {"SETUPEE", "SETUP?", 0},
        {"HELP.TXT", "*.TXT", 1},
        {"HELP", "*.TXT", 0},
        {"MAINLABL.TXT", "MAINLABL", 0},
        {"MAINLABL", "MAINLABL.TXT", 0},
        {"A.TXT", "A?TXT", 1}, // "?" matches the dot
        {"HELP.TXT", "HELP.T?T", 1},
        {"HELP.TXT", "HELP.*", 1},
        {"HELP", "HELP.*", 1},
        {"HELP.TXT", "HE*.TXT", 1},
        {"HELP.DOC", "HE*.TXT", 0},
        {"COLOR", "COLORS", 0},
        {"", "", 1},
        {"X", "", 0},
    };
    for (const Case& c : cases) {
        // The texts are copied into writable arrays, and strcpy does not check their size, so a
        // new case must stay below 32 characters. The longest now has 12.
        char name[32], pattern[32];
        std::strcpy(name, c.name);
        std::strcpy(pattern, c.pattern);
        EXPECT_EQ(match_name(name, pattern), c.expected) << c.name << " vs " << c.pattern;
    }
}

} // namespace
