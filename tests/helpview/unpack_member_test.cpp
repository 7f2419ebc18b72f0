// Unpacking members: each method's coding, the CRC, the key, and damaged
// data that must end in a report, never a crash, a hang or a stray write.
#include "unpack_fixture.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace helpview_test;

TEST(ArcCrc, MatchesTheArchiveFormatsCheckValue) {
    const char* text = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const unsigned char*>(text), 9), 0xBB3D);
    // Entry 1 pins the bit order: a table built for the same polynomial with the high bit first
    // would hold 0x8005 here.
    EXPECT_EQ(crc16_table[1], 0xC0C1);
}

// The data includes 0x90, which the packed coding reads as a run marker; a stored member has to
// pass it through as an ordinary byte.
TEST(Unpack, StoredMemberIsCopiedByteForByte) {
    std::string data = bytes({0, 0x1A, 0x90, 0xFF, 'x'});
    Unpacked u = unpack_bytes(method_stored, data, data);
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, data);
}

// In packed data 0x90 is followed by a count. Count 0 stands for a literal 0x90; count n means the
// byte before it occurs n times in all, so 41 90 05 is one A plus four more, and a count of 1 adds
// nothing. The fourth case shows that a literal 0x90 does not become the byte to repeat: the run
// after it gives two more A's.
TEST(Unpack, PackedMemberExpandsRunsAndLiteralMarkers) {
    struct Case {
        std::string stored, plain;
    } cases[] = {
        {bytes({0x41, 0x90, 0x05}), "AAAAA"},
        {bytes({0x90, 0x00}), bytes({0x90})},
        {bytes({0x41, 0x90, 0x01}), "A"},
        {bytes({0x41, 0x90, 0x00, 0x90, 0x03}), bytes({0x41, 0x90, 0x41, 0x41})},
        {bytes({0x90, 0x04}), bytes({0, 0, 0})}, // a run before any byte repeats 0
    };
    for (const Case& c : cases) {
        Unpacked u = unpack_bytes(method_packed, c.stored, c.plain);
        EXPECT_EQ(u.status, UnpackStatus::ok);
        EXPECT_EQ(u.data, c.plain);
    }
}

TEST(Unpack, EveryMethodGivesBackWhatWasPacked) {
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string random_bytes(5000, '\0');
    for (char& c : random_bytes)
        c = static_cast<char>(rng());
    std::string skewed;
    // The literal has 14 characters, matching the modulus, and half of them are 'a'; this gives
    // short runs, uneven frequencies and a few run markers.
    for (int i = 0; i < 20000; ++i)
        skewed += "aaaaaaabbbc \n\x90"[rng() % 14];
    std::string words;
    for (int i = 0; i < 60000; ++i)
        words += std::string("label envelope printer margin ")[rng() % 30];
    // The 1000 bytes of 0x90 each need the marker's own coding, and 70000 A's are far more than a
    // one-byte run count can hold.
    const std::string inputs[] = {
        "", "x", std::string(1000, '\x90'), std::string(70000, 'A'), random_bytes, skewed, words};
    for (PackChoice choice : {PackChoice::store, PackChoice::pack, PackChoice::squeeze,
                              PackChoice::crunch, PackChoice::best}) {
        for (const std::string& input : inputs) {
            PackedMember m = pack_member(input, choice);
            // "NEXT" lies behind the member's data, so the four bytes left unread show that the
            // decoder took exactly its own bytes.
            Unpacked u = unpack_bytes(m.method, m.data, input, "", "NEXT");
            EXPECT_EQ(u.status, UnpackStatus::ok) << "method " << m.method << " " << input.size();
            EXPECT_EQ(u.data, input) << "method " << m.method << " " << input.size();
            EXPECT_EQ(u.left_unread, 4u) << "the reader must stop at the member's end";
        }
    }
}

TEST(Unpack, BestPicksTheSmallestMethod) {
    EXPECT_EQ(pack_member(std::string(3000, 'z'), PackChoice::best).method, method_crunched);
    // Two bytes cannot be beaten: crunched data spends one byte on the code width before its first
    // 9-bit code, and a squeezed tree begins with a two-byte node count.
    EXPECT_EQ(pack_member("ab", PackChoice::best).method, method_stored);
}

TEST(Unpack, KeyIsAppliedToEveryStoredByteOfEveryMethod) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "Press Esc to leave the help.\n";
    for (PackChoice choice :
         {PackChoice::store, PackChoice::pack, PackChoice::squeeze, PackChoice::crunch}) {
        PackedMember m = pack_member(text, choice);
        // The key goes on after packing, so it covers the coding's own bytes too, such as the
        // width byte or the tree, and must come off before decoding.
        apply_key(m.data, "SECRET");
        Unpacked right = unpack_bytes(m.method, m.data, text, "SECRET");
        EXPECT_EQ(right.status, UnpackStatus::ok);
        EXPECT_EQ(right.data, text);
        Unpacked wrong = unpack_bytes(m.method, m.data, text, "OTHER");
        // Only "not ok" is asked for, because where a wrong key shows depends on the method:
        // stored data has no structure to break, so there it takes the CRC to tell.
        EXPECT_NE(wrong.status, UnpackStatus::ok);
        Unpacked none = unpack_bytes(m.method, m.data, text, "");
        EXPECT_NE(none.status, UnpackStatus::ok);
    }
}

TEST(Unpack, SqueezedEmptyTreeIsAnEmptyMember) {
    Unpacked u = unpack_bytes(method_squeezed, bytes({0, 0}), "");
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, "");
}

TEST(Unpack, SqueezedDataAfterTheEndMarkerIsPassedOver) {
    PackedMember m = pack_member("some help text", PackChoice::squeeze);
    // The junk counts as part of the member's stored size, though the decoder has met its end
    // marker before it. It must still be read over, or the next header would be looked for inside
    // it.
    m.data += "junk";
    Unpacked u = unpack_bytes(m.method, m.data, "some help text", "", "NEXT");
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, "some help text");
    EXPECT_EQ(u.left_unread, 4u);
}

// The tree starts with a 16-bit node count, low byte first, then two signed 16-bit children per
// node. A child of 0 or more is a node number; a negative child c is a leaf for the value -(c +
// 1). So FF FF is -1, the byte 0, and FE FE is -258, the value 257, one past the end marker 256. A
// full tree of 257 leaves has 256 nodes, hence 257 is too many.
TEST(Unpack, DamagedSqueezeTreesAreRejected) {
    struct Case {
        std::string stored;
        UnpackStatus status;
    } cases[] = {
        // one node whose bit-1 child points at node 5
        {bytes({1, 0, 0xFF, 0xFF, 5, 0}), UnpackStatus::damaged},
        // a child below the end-of-data leaf
        {bytes({1, 0, 0xFE, 0xFE, 0xFF, 0xFF}), UnpackStatus::damaged},
        {bytes({0x01, 0x01}), UnpackStatus::tree_too_large}, // 257 nodes
        {bytes({0xFF, 0xFF}), UnpackStatus::tree_too_large}, // negative count
    };
    for (const Case& c : cases)
        EXPECT_EQ(unpack_bytes(method_squeezed, c.stored, "x").status, c.status);
}

TEST(Unpack, SqueezedTreeThatLoopsEndsWithTheData) {
    // node 0 -> node 0 on both bits: every bit walks in place until the data ends
    Unpacked u = unpack_bytes(method_squeezed, bytes({1, 0, 0, 0, 0, 0, 0xAA, 0x55}), "x");
    // The 16 data bits reach no leaf, so nothing is written, and the mismatch with the CRC of "x"
    // is what reports the damage.
    EXPECT_EQ(u.status, UnpackStatus::crc_error);
    EXPECT_EQ(u.data, "");
}

TEST(Unpack, CrunchedCodesDecodeIncludingTheStringBeingDefined) {
    // 257 is defined only after it is read: it is 'A' + its own first byte.
    std::string stored = CodeGroups().code('A').code(257).code('B').done();
    Unpacked u = unpack_bytes(method_crunched, stored, "AAAB");
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, "AAAB");
}

TEST(Unpack, CrunchedClearCodeRestartsAtNineBitsWithAPlainByte) {
    CodeGroups g;
    // Before the clear 257 is "AB", giving A, B, AB; after it the same number gives CC between C
    // and D. A table that outlived the clear would give AB again.
    g.code('A').code('B').code(257).clear().code('C').code(257).code('D');
    std::string stored = g.done();
    // after the clear, 257 is (C, first of next) = "CC"... defined after 'C'
    // and 257; here 257 is read as the string being defined: C + C.
    Unpacked u = unpack_bytes(method_crunched, stored, "ABABCCCD");
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, "ABABCCCD");
}

TEST(Unpack, CrunchedWidthGrowsAtAGroupBoundary) {
    // 300 distinct pairs fill the table past 511 codes, so later codes are 10 bits.
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>('a' + i % 26);
        text += static_cast<char>('A' + (i / 26) % 26);
    }
    // Nine bits run out after 255 new strings, 257 to 511. The second copy of the text repeats
    // strings already in the table, so reader and writer must agree on both the strings and the
    // moment the width changes.
    text += text;
    PackedMember m = pack_member(text, PackChoice::crunch);
    Unpacked u = unpack_bytes(m.method, m.data, text);
    EXPECT_EQ(u.status, UnpackStatus::ok);
    EXPECT_EQ(u.data, text);
}

TEST(Unpack, DamagedCrunchedDataIsReportedNotFollowed) {
    struct Case {
        std::string stored;
        UnpackStatus status;
        int detail;
    } cases[] = {
        {bytes({13, 0, 0}), UnpackStatus::bad_crunch_width, 13},
        {"", UnpackStatus::bad_crunch_width, -1},
        {CodeGroups().code('A').code(400).done(), UnpackStatus::damaged, 0}, // beyond the table
        {CodeGroups().code(300).done(), UnpackStatus::damaged, 0}, // first code not a byte
        {CodeGroups().code('A').clear().code(258).done(), UnpackStatus::damaged, 0},
    };
    // A width of 13 is over the limit of 12, and missing data gives -1 in place of a width. After
    // a clear the next code must again be a plain byte, so 258 fails just as 300 does at the
    // start.
    for (const Case& c : cases) {
        Unpacked u = unpack_bytes(method_crunched, c.stored, "A");
        EXPECT_EQ(u.status, c.status);
        if (c.status == UnpackStatus::bad_crunch_width) {
            EXPECT_EQ(u.detail, c.detail);
        }
    }
}

TEST(Unpack, RefusedMethodsSkipTheirData) {
    // A refused method gives no output, but its stored bytes are still skipped so that the next
    // member can be found.
    for (int method : {1, 5, 6, 7}) {
        Unpacked u = unpack_bytes(method, "stored data", "x", "", "NEXT");
        EXPECT_EQ(u.status, UnpackStatus::refused);
        EXPECT_EQ(u.data, "");
        EXPECT_EQ(u.left_unread, 4u);
    }
}

TEST(Unpack, SizeBeyondTheFileEndsAtTheFileEnd) {
    std::string image = "AB";
    MemorySource source(image.data(), image.size());
    ByteReader reader(source);
    MemorySink sink;
    // The header claims 2147483648 stored bytes, which a signed 32-bit count cannot hold, while
    // the source has two. Reading has to end with the source, and the CRC of "AB" still matches.
    MemberHeader h = header_for("T", "AB", 1u << 31);
    UnpackResult r = unpack_member(reader, sink, h, method_stored, "");
    EXPECT_EQ(r.status, UnpackStatus::ok);
    EXPECT_EQ(sink.bytes, "AB");
}

TEST(Unpack, RefusedOutputStopsTheDecoder) {
    std::string text(100000, 'q');
    PackedMember m = pack_member(text, PackChoice::crunch);
    MemorySource source(m.data.data(), m.data.size());
    ByteReader reader(source);
    MemorySink sink;
    sink.limit = 100;
    UnpackResult r =
        unpack_member(reader, sink, header_for("T", text, m.data.size()), m.method, "");
    // The failed write must come back as the result; otherwise the decoder would go on through the
    // rest of the 100000 bytes.
    EXPECT_EQ(r.status, UnpackStatus::write_failed);
    EXPECT_LE(sink.bytes.size(), 100u);
}

} // namespace

namespace {

// A few stored bytes can decode to gigabytes: decoding ends at the member's
// declared length, and data that goes on past it is damaged.
TEST(Unpack, DataPastTheDeclaredLengthIsDamaged) {
    std::string zeros(1 << 20, '\0');
    std::string runs;
    // Each group is an A plus 254 repeats, so 6000 stored bytes would expand to 510000.
    for (int i = 0; i < 2000; ++i)
        runs += bytes({0x41, 0x90, 0xFF});
    struct Case {
        const char* what;
        PackedMember member;
    } cases[] = {
        {"stored", pack_member("0123456789", PackChoice::store)},
        {"packed", {method_packed, runs}},
        {"squeezed", pack_member(zeros, PackChoice::squeeze)},
        {"crunched", pack_member(zeros, PackChoice::crunch)},
    };
    for (Case& c : cases) {
        std::string image = c.member.data + "NEXT";
        MemorySource source(image.data(), image.size());
        ByteReader reader(source);
        MemorySink sink;
        MemberHeader h = header_for("BIG", "", c.member.data.size());
        // The length is set by hand to less than each case decodes to; the cut must fall after
        // byte 5.
        h.unpacked_length = 5;
        UnpackResult r = unpack_member(reader, sink, h, c.member.method, "");
        EXPECT_EQ(r.status, UnpackStatus::damaged) << c.what;
        // The five bytes already written stay in the sink, although the member is reported as
        // damaged.
        EXPECT_EQ(sink.bytes.size(), 5u) << c.what;
        std::string rest;
        for (int b; (b = reader.get()) >= 0;)
            rest += static_cast<char>(b);
        EXPECT_EQ(rest, "NEXT") << c.what << ": the next member is still found";
    }
    // Exactly the declared length is sound.
    Unpacked u = unpack_bytes(method_packed, bytes({0x41, 0x90, 0x05}), "AAAAA");
    EXPECT_EQ(u.status, UnpackStatus::ok);
}

} // namespace
