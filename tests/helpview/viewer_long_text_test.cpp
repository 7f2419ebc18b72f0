// A topic far longer than the pager's chunk: it scrolls line by line and
// page by page across chunk boundaries in both directions, never skipping or
// repeating a line.
#include "viewer_fixture.hpp"

namespace {

using namespace helpview_test;

// Keep this a multiple of the 16 lines in a window. Paging down then ends on a full page starting
// at 39985, the same place that single steps reach; otherwise the last page would be short and the
// end tests would need other numbers.
constexpr int total_lines = 40000; // about 1 MB

std::string long_text() {
    // The first line becomes the title in the upper frame, so "Row 000001" is the first line of
    // the scrolling text.
    std::string text = "A Long Topic\r\n";
    char line[64];
    for (int i = 1; i <= total_lines; ++i) {
        std::snprintf(line, sizeof line, "Row %06d of the long topic text\r\n", i);
        text += line;
    }
    return text;
}

// The wording must stay the same as in long_text, without the line end, since whole rows are
// compared.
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
    void expect_window_from(std::vector<host::Key> script, int first) {
        // Starting the screen anew lets one test check several windows, each from the top of the
        // topic.
        host::headless_start();
        for (host::Key k : script)
            host::headless_push(k);
        try {
            // No script contains Esc, so the pager must run out of keys and throw, leaving its
            // last window on the screen. A normal return means that it closed by itself.
            helpview::show_help("long");
            ADD_FAILURE() << "the pager should still be waiting";
        } catch (const host::HeadlessKeysExhausted&) {
        }
        for (int row = 4; row <= 19; ++row)
            ASSERT_EQ(row_text(row, 2, 77), row_label(first + row - 4)) << "row " << row;
    }
};

std::vector<host::Key> repeat(host::Key key, int n) {
    return std::vector<host::Key>(static_cast<std::size_t>(n), key);
}

// Joins two key scripts, left one first; the left vector is taken by value, so the caller's own
// stays unchanged.
std::vector<host::Key> operator+(std::vector<host::Key> a, const std::vector<host::Key>& b) {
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
    // 200 pages down and 150 up leave 50 pages of 16 lines, so the top line is 801.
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

TEST_F(LongTopic, TheLastPageStaysAtTheEndOfTheText) {
    expect_window_from(repeat(keys::PgDn, 2600), total_lines - 15);
    expect_window_from(repeat(keys::Down, total_lines), total_lines - 15);
    expect_window_from(repeat(keys::PgDn, 2600) + repeat(keys::PgUp, 1), total_lines - 31);
}

TEST_F(LongTopic, MixedMovesKeepTheLinesInStep) {
    expect_window_from(repeat(keys::PgDn, 60) + repeat(keys::Down, 7) + repeat(keys::PgUp, 3) +
                           repeat(keys::Up, 5),
                       16 * 60 + 7 - 48 - 5 + 1);
}

} // namespace

namespace {

// Paragraphs written as single long lines: far fewer lines fit a chunk, so
// a page near a chunk's end reaches back more than half a chunk.
std::string paragraphs(int count, int length) {
    std::string text = "Paragraph Lines\r\n";
    char label[24];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(label, sizeof label, "%04d ", i);
        text += label + std::string(static_cast<std::size_t>(length), 'x') + "\r\n";
    }
    return text;
}

struct Shown {
    int first, last; // paragraph numbers on the first and last rows in use
};

// Reads the paragraph numbers back from the screen, because with long lines a window may hold
// fewer than 16 of them.
struct LongLines : ViewerTest {
    Shown shown_after(std::vector<host::Key> script) {
        host::headless_start();
        for (host::Key k : script)
            host::headless_push(k);
        EXPECT_THROW(helpview::show_help("paras"), host::HeadlessKeysExhausted);
        Shown s{0, 0};
        for (int row = 4; row <= 19; ++row) {
            std::string text = row_text(row, 2, 5);
            if (text.empty())
                break;
            (row == 4 ? s.first : s.last) = std::atoi(text.c_str());
            // Overwritten on each row, so it ends as the number on the last row before a blank
            // one.
            s.last = std::atoi(text.c_str());
        }
        return s;
    }
};

TEST_F(LongLines, PagesAreWholeWhileAChunkHoldsTwoOfThem) {
    // A paragraph takes 607 bytes here, so two pages of 16 need 19424 bytes and fit a 24,575-byte
    // chunk.
    install({{"PARAS", paragraphs(120, 600), PackChoice::crunch}});
    for (int pages = 1; pages <= 6; ++pages)
        EXPECT_EQ(shown_after(repeat(keys::PgDn, pages)).first, 16 * pages + 1) << pages;
    for (int back = 1; back <= 4; ++back)
        EXPECT_EQ(shown_after(repeat(keys::PgDn, 6) + repeat(keys::PgUp, back)).first,
                  16 * (6 - back) + 1)
            << back << " pages back";
}

TEST_F(LongLines, PagingNeverSkipsALineWhateverTheirLength) {
    // At 1007 and 1407 bytes a line, a chunk holds about 24 or 17 lines, less than two pages. Each
    // window is therefore compared with the one before it and not with fixed line numbers.
    for (int length : {1000, 1400}) {
        install({{"PARAS", paragraphs(120, length), PackChoice::crunch}});
        std::vector<host::Key> script;
        Shown before = shown_after(script);
        for (int page = 1; page <= 6; ++page) {
            script.push_back(keys::PgDn);
            Shown now = shown_after(script);
            EXPECT_EQ(now.first, before.last + 1) << length << ": page " << page << " down";
            before = now;
        }
        for (int page = 1; page <= 6; ++page) {
            script.push_back(keys::PgUp);
            Shown now = shown_after(script);
            EXPECT_LT(now.first, before.first) << length << ": page " << page << " up";
            // Going up, windows may overlap but must not leave a gap, and the check above it
            // demands progress, so a pager that stays put fails as well.
            EXPECT_GE(now.last + 1, before.first) << length << ": page " << page << " up";
            before = now;
        }
    }
}

TEST_F(LongLines, LinesScrollOneByOneThroughTheWholeText) {
    install({{"PARAS", paragraphs(120, 1000), PackChoice::crunch}});
    // 104 steps put paragraph 105 on top and 120, the last one, on the bottom row.
    for (int down : {30, 40, 50, 104})
        EXPECT_EQ(shown_after(repeat(keys::Down, down)).first, down + 1) << down;
    EXPECT_EQ(shown_after(repeat(keys::Down, 104) + repeat(keys::Up, 100)).first, 5);
}

} // namespace
