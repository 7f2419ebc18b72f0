// A topic far longer than the pager's chunk: it scrolls line by line and
// page by page across chunk boundaries in both directions, never skipping or
// repeating a line.
#include "viewer_fixture.hpp"

namespace {

using namespace helpview_test;

constexpr int total_lines = 40000; // about 1 MB

std::string long_text() {
    std::string text = "A Long Topic\r\n";
    char line[64];
    for (int i = 1; i <= total_lines; ++i) {
        std::snprintf(line, sizeof line, "Row %06d of the long topic text\r\n", i);
        text += line;
    }
    return text;
}

std::string row_label(int n) {
    char line[64];
    std::snprintf(line, sizeof line, "Row %06d of the long topic text", n);
    return line;
}

struct LongTopic : ViewerTest {
    void SetUp() override {
        ViewerTest::SetUp();
        install({{"LONG", long_text(), PackChoice::crunch}});
    }
    // Shows the topic with the keys and reports the first shown line.
    void expect_window_from(std::vector<host::KeyEvent> script, int first) {
        host::headless_start();
        for (host::KeyEvent k : script)
            host::headless_push(k);
        try {
            helpview::show_help("long");
            ADD_FAILURE() << "the pager should still be waiting";
        } catch (const host::HeadlessKeysExhausted&) {
        }
        for (int row = 4; row <= 19; ++row)
            ASSERT_EQ(row_text(row, 2, 77), row_label(first + row - 4)) << "row " << row;
    }
};

std::vector<host::KeyEvent> repeat(host::KeyEvent key, int n) {
    return std::vector<host::KeyEvent>(static_cast<std::size_t>(n), key);
}

std::vector<host::KeyEvent> operator+(std::vector<host::KeyEvent> a,
                                      const std::vector<host::KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(LongTopic, DownArrowCrossesChunkBoundaries) {
    // 24,575-byte chunks of 35-byte lines: about 700 lines each
    expect_window_from(repeat(keys::Down, 2500), 2501);
}

TEST_F(LongTopic, UpArrowCrossesChunkBoundariesBackwards) {
    expect_window_from(repeat(keys::Down, 2500) + repeat(keys::Up, 2000), 501);
}

TEST_F(LongTopic, PagesForwardAndBackAcrossChunks) {
    expect_window_from(repeat(keys::PgDn, 200), 3201);
    expect_window_from(repeat(keys::PgDn, 200) + repeat(keys::PgUp, 150), 801);
}

TEST_F(LongTopic, EveryPageIsWholeAtAChunkEnd) {
    for (int pages : {43, 44, 45, 88})
        expect_window_from(repeat(keys::PgDn, pages), 16 * pages + 1);
    for (int back : {1, 2, 3, 5})
        expect_window_from(repeat(keys::Down, 1000) + repeat(keys::PgUp, back), 1001 - 16 * back);
}

TEST_F(LongTopic, BackToTheVeryFirstLine) {
    expect_window_from(repeat(keys::PgDn, 100) + repeat(keys::PgUp, 150), 1);
}

TEST_F(LongTopic, MixedMovesKeepTheLinesInStep) {
    expect_window_from(repeat(keys::PgDn, 60) + repeat(keys::Down, 7) + repeat(keys::PgUp, 3) +
                           repeat(keys::Up, 5),
                       16 * 60 + 7 - 48 - 5 + 1);
}

} // namespace
