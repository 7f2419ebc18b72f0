// Record ends found 64 bytes at a time agree with the rules byte by byte,
// from every state, on text where quotes pair up and where they do not; the
// bytes are looked at alike with and without AVX2.
#include "label/private/record_scan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using label::ScanState;

TEST(RecordScan, ChunksEndRecordsWhereTheByteRulesDo) {
    std::mt19937 random(1989);
    // Mostly well-formed fields; now and then a stray quote or blank.
    const std::string pieces[] = {",",  "\n",    "\r\n",  " ",      "\"",       "\"\"",    "ab",
                                  "\"a,b\"", "\"x\ny\"", "  \"q\"", "\"\"\"\"", "5\" x", "\xC3\xA9"};
    const ScanState states[] = {ScanState::field_start, ScanState::in_field, ScanState::quoted,
                                ScanState::quote_in_quoted};
    for (int run = 0; run < 4000; ++run) {
        // Each run draws on a few of the pieces, so that some chunks lack
        // blanks, quotes or separators altogether.
        std::vector<std::string> drawn;
        for (const std::string& piece : pieces)
            if (random() % 3 == 0)
                drawn.push_back(piece);
        if (drawn.empty())
            drawn.push_back("ab");
        std::string text;
        while (text.size() < 64 * 8)
            text += drawn[random() % drawn.size()];
        text.resize(64 * 8);
        ScanState by_chunk = states[run % 4];
        ScanState by_byte = by_chunk;
        for (std::size_t at = 0; at < text.size(); at += 64) {
            const auto* chunk = reinterpret_cast<const unsigned char*>(text.data() + at);
            std::uint64_t ends = label::scan_chunk(by_chunk, chunk, label::classify_chunk<label::PlainChunks>(chunk));
            std::uint64_t expected = 0;
            for (int i = 0; i < 64; ++i)
                if (label::scan_byte(by_byte, chunk[i]))
                    expected |= std::uint64_t{1} << i;
            ASSERT_EQ(ends, expected) << "run " << run << " at " << at;
            ASSERT_EQ(by_chunk, by_byte) << "run " << run << " at " << at;
        }
    }
}

#if defined(__x86_64__)
TEST(RecordScan, BothWaysOfLookingAtBytesAgree) {
    if (!label::have_avx2())
        GTEST_SKIP() << "no AVX2 here";
    std::mt19937 random(437);
    unsigned char chunk[64];
    for (int run = 0; run < 1000; ++run) {
        for (unsigned char& b : chunk)
            b = static_cast<unsigned char>(random());
        unsigned char value = static_cast<unsigned char>(random());
        chunk[random() % 64] = value;
        ASSERT_EQ(label::Avx2Chunks::equal_to(chunk, value), label::PlainChunks::equal_to(chunk, value));
        ASSERT_EQ(label::Avx2Chunks::at_least(chunk, value), label::PlainChunks::at_least(chunk, value));
        ASSERT_EQ(label::Avx2Chunks::high(chunk), label::PlainChunks::high(chunk));
    }
}
#endif

} // namespace
