// The merge data file as users' files come: fields split by commas and
// quotes, lines counted to the end of data, records browsed both ways, and
// bad files (binary, NUL bytes, huge lines, Ctrl-Z, no line end) handled.
#include "label_fixture.hpp"

#include "label/merge_file.hpp"
#include "screen/primitives.hpp"

#include <gtest/gtest.h>

namespace {

using label::merge_file;
using label_test::LabelTest;
using Fields = std::vector<std::string>;

class MergeFile : public LabelTest {
  protected:
    static void key(int k) { label::handle_record_key(k); }
};

TEST_F(MergeFile, SplitsFieldsAtCommasWithQuotesBlanksAndEmptyFields) {
    struct Case {
        const char* line;
        Fields fields;
    } cases[] = {
        {"Smith,\"Jones, Ann\" x,12", {"Smith", "Jones, Ann", "12"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"a,", {"a"}},
        {"a, ", {"a", ""}},
        {"  Ann  ,   Bob\t", {"Ann", "Bob"}},
        {"\"unclosed, to the end", {"unclosed, to the end"}},
        {"\"\",x", {"", "x"}},
        {"  \"quoted\"  ,  plain  ", {"quoted", "plain"}},
        {"one\r", {"one"}}, // a lone CR is a control character of the field
        // A doubled quote inside quotes is one quote, as CSV writers write it.
        {"\"He said \"\"hi\"\"\",2", {"He said \"hi\"", "2"}},
        {"\"Widgets \"\"R\"\" Us\",\"a, b\"", {"Widgets \"R\" Us", "a, b"}},
        {"\"\"\"\"", {"\""}},
        {"\"x\"\" y", {"x\" y"}},                           // unclosed: to the end of the line
        {"a\"\"b,c", {"a\"\"b", "c"}},                      // quotes inside an unquoted field stay
        {"San Jos\x82 ,Zo\x89", {"San Jos\x82", "Zo\x89"}}, // letters 80h-FFh are text
    };
    for (const Case& c : cases) {
        open_data(std::string(c.line) + "\n");
        EXPECT_EQ(fields(), c.fields) << "line: " << c.line;
    }
}

TEST_F(MergeFile, ReadsAUtf8FileAsCodePage437) {
    // As a spreadsheet exports it: a byte-order mark, CR LF, quotes, accents,
    // characters code page 437 has no glyph for, no last line end.
    open_data("\xEF\xBB\xBFName,City\r\n"
              "\"M\xC3\xBCller, Zo\xC3\xAB\",San Jos\xC3\xA9\r\n"
              "\xE2\x82\xAC 5,\xE2\x98\xBA,\xCE\xB1\xE2\x94\x82");
    EXPECT_TRUE(label::data_file_utf8());
    EXPECT_EQ(fields(), (Fields{"Name", "City"}));
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), (Fields{"M\x81ller, Zo\x89", "San Jos\x82"}));
    EXPECT_EQ(row(14, 2, 42), " Record: 2  <1:M\x81ller, Zo\x89> <2:San Jos\x82> ");
    key(screen::key::pgdn);
    EXPECT_EQ(label::data_record_count(), 3);
    EXPECT_EQ(fields(), (Fields{"? 5", "?", "\xE0\xB3"})); // α and │ have glyphs
    key(screen::key::pgup);
    EXPECT_EQ(fields(), (Fields{"M\x81ller, Zo\x89", "San Jos\x82"}));
}

TEST_F(MergeFile, TakesAFileThatIsNotUtf8ByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"Latin-1", "Jos\xE9,M\xFCller\n"},
        {"code page 437", "Jos\x82,M\x81ller\n"},
        {"UTF-8 cut short at the end", "Jos\xC3\xA9\nM\xC3"},
        {"an overlong form", "\xC0\xAF\n"},
        {"a surrogate", "\xED\xA0\x80\n"},
        {"ASCII only", "Jose\n"},
    };
    for (const Case& c : cases) {
        open_data(c.bytes);
        EXPECT_FALSE(label::data_file_utf8()) << c.what;
        EXPECT_EQ(std::string(merge_file().record), c.bytes.substr(0, c.bytes.find('\n')))
            << c.what;
    }
    // Bad bytes after a Ctrl-Z are not data: the file is still UTF-8.
    open_data("Jos\xC3\xA9\n\x1A\xFF");
    EXPECT_TRUE(label::data_file_utf8());
    EXPECT_STREQ(merge_file().record, "Jos\x82");
}

TEST_F(MergeFile, CutsALongUtf8LineAt1024CharactersBetweenCharacters) {
    std::string e_acute = "\xC3\xA9";
    std::string line;
    for (int i = 0; i < 1030; ++i)
        line += e_acute;
    // The line ends after "end" keep the records' numbers ahead of the
    // lines counted, as a split line takes a number of its own.
    open_data(line + "\n" + std::string(1024, 'x') + "\xC3\xA9\nend\n\n\n");
    EXPECT_EQ(std::string(merge_file().record), std::string(1024, '\x82'));
    key(screen::key::pgdn);
    EXPECT_EQ(std::string(merge_file().record), std::string(6, '\x82'));
    key(screen::key::pgdn);
    EXPECT_EQ(std::string(merge_file().record), std::string(1024, 'x'));
    key(screen::key::pgdn);
    EXPECT_EQ(std::string(merge_file().record), "\x82");
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), Fields{"end"});
}

TEST_F(MergeFile, KeepsTheFirst129FieldsOfALongRecord) {
    std::string line;
    for (int i = 1; i <= 200; ++i)
        line += std::to_string(i) + ",";
    open_data(line + "\n");
    ASSERT_EQ(label::field_count(), 129);
    EXPECT_STREQ(label::field_text(129), "129");
    EXPECT_STREQ(label::field_text(130), "");
}

TEST_F(MergeFile, CountsLineEndsUpToTheEndOfData) {
    struct Case {
        const char* what;
        std::string bytes;
        long line_ends, last_line_offset;
    } cases[] = {
        {"three LF lines", "a\nb\nc\n", 3, 6},
        {"CR LF lines", "a\r\nb\r\n", 2, 6},
        {"last line without line end", "a\nb\nc", 2, 4},
        {"empty file", "", 0, 0},
        {"no line end at all", "just one line", 0, 0},
        {"Ctrl-Z in the middle",
         "a\nb\n\x1a"
         "c\nd\n",
         2, 4},
        {"NUL and binary bytes", std::string("a\0b\n\xff\xfe\x01\n", 8), 2, 8},
    };
    for (const Case& c : cases) {
        open_data(c.bytes);
        EXPECT_TRUE(label::data_file_open()) << c.what;
        EXPECT_EQ(merge_file().line_ends, c.line_ends) << c.what;
        EXPECT_EQ(merge_file().last_line_offset, c.last_line_offset) << c.what;
        EXPECT_EQ(merge_file().current, 1) << c.what;
    }
}

TEST_F(MergeFile, ANulByteEndsTheRecordTextAndBinaryBytesAreKept) {
    open_data(std::string("Ann\0,hidden\nB\xe9la,\x01x\n", 21));
    EXPECT_EQ(fields(), Fields{"Ann"});
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), (Fields{"B\xe9la", "\x01x"}));
}

TEST_F(MergeFile, CutsLinesAt1024CharactersAndReadsTheRestAsTheNextRecord) {
    std::string exact(1024, 'e'), longer(1500, 'x');
    open_data(exact + "\n" + longer + "\nlast\n");
    EXPECT_EQ(merge_file().line_ends, 3);
    EXPECT_EQ(std::string(label::field_text(1)), exact);
    key(screen::key::pgdn); // a 1024-character line keeps its own line end
    EXPECT_EQ(std::string(label::field_text(1)), std::string(1024, 'x'));
    key(screen::key::pgdn);
    EXPECT_EQ(std::string(label::field_text(1)), std::string(476, 'x'));
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), Fields{"last"});
}

TEST_F(MergeFile, StopsAtBothEndsOfAFileOfThreeLines) {
    open_data("one\ntwo\nthree\n");
    key(screen::key::pgdn);
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), Fields{"three"});
    key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 4);
    EXPECT_TRUE(fields().empty());
    key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 4);
    key(screen::key::end);
    EXPECT_EQ(merge_file().current, 4);
    key(screen::key::pgup);
    EXPECT_EQ(merge_file().current, 3);
    EXPECT_EQ(fields(), Fields{"three"});
    key(screen::key::home);
    EXPECT_EQ(fields(), Fields{"one"});
    key(screen::key::pgup); // record 1 again
    EXPECT_EQ(merge_file().current, 1);
    EXPECT_EQ(fields(), Fields{"one"});
}

TEST_F(MergeFile, EndShowsTheLineWithoutALineEndNumberedAfterTheLast) {
    open_data("one\r\ntwo\r\nlast line");
    key(screen::key::end);
    EXPECT_EQ(merge_file().current, 3);
    EXPECT_EQ(fields(), Fields{"last line"});
    key(screen::key::pgup);
    EXPECT_EQ(fields(), Fields{"two"});
    key(screen::key::pgup);
    EXPECT_EQ(fields(), Fields{"one"});
}

TEST_F(MergeFile, StepsBackOverEmptyLinesLongLinesAndCrLf) {
    std::string big(20000, 'b'); // longer than one backward scan step
    open_data("first\r\n\r\n" + big.substr(0, 1000) + "\r\n" + "x" + big + "\nlast\n");
    for (int i = 0; i < 3; ++i)
        key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 4);
    key(screen::key::pgup);
    EXPECT_EQ(std::string(label::field_text(1)), big.substr(0, 1000));
    key(screen::key::pgup);
    EXPECT_TRUE(fields().empty());
    key(screen::key::pgup);
    EXPECT_EQ(fields(), Fields{"first"});
}

TEST_F(MergeFile, SteppingBackThroughALargeFileShowsEachRecordAsReadingForwardDid) {
    // Lines of every length up to 1024, empty ones, LF and CR LF mixed, far
    // more than the reading buffer holds, and text after a Ctrl-Z.
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes +=
            std::string(static_cast<std::size_t>(i * 37 % 1019), static_cast<char>('a' + i % 26)) +
            std::to_string(i) + (i % 3 ? "\r\n" : "\n") + (i % 50 ? "" : "\n");
    open_data(bytes + "no line end\x1a" + "after,the\nend\n");
    const long last = merge_file().line_ends + 1;
    std::vector<std::string> forward{""};
    for (long r = 1; r <= last; ++r, key(screen::key::pgdn))
        forward.emplace_back(merge_file().record);
    ASSERT_EQ(forward.back(), "no line end");

    for (long r = last - 1; r >= 1; --r) {
        key(screen::key::pgup);
        ASSERT_EQ(merge_file().current, r);
        ASSERT_EQ(std::string(merge_file().record), forward[static_cast<std::size_t>(r)]) << r;
    }
    // A move by number that steps back lands on the same record too.
    key(screen::key::end);
    host::headless_type("2500\r");
    label::move_to_record();
    EXPECT_EQ(std::string(merge_file().record), forward[2500]);
    key(screen::key::pgdn);
    EXPECT_EQ(std::string(merge_file().record), forward[2501]);
}

TEST_F(MergeFile, AnEmptyFileOrOneWithoutLineEndsShowsOnlyItsFirstLine) {
    open_data("no line end");
    key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 1);
    EXPECT_EQ(fields(), Fields{"no line end"});
    open_data("");
    key(screen::key::end);
    EXPECT_EQ(merge_file().current, 1);
    EXPECT_TRUE(fields().empty());
}

TEST_F(MergeFile, ShowsTheRecordAndItsFieldsInTheDataWindow) {
    open_data("Smith,John,12 Main St\n");
    EXPECT_EQ(row(14, 2, 40), " Record: 1  <1:Smith> <2:John> <3:12 Ma");
    EXPECT_EQ(host::headless_attr(14, 2), static_cast<unsigned>(screen::normal_attr()));
}

TEST_F(MergeFile, TheLineCountFlowsDotsThroughTheWindowAndScrollsIt) {
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "x\n";
    write_file("BIG.TXT", lines);
    label::clear_data_window();
    label::data_window().flow_row = label::data_window().flow_col = 0;
    // Count alone, without the record shown after it.
    label::flow_text("BIG.TXT");
    label::flow_text(" - Locating End Of Data.");
    for (int i = 0; i < 2000; ++i)
        label::flow_text(".");
    // 31 + 2000 characters, 75 to a line: the window scrolled and is full of dots.
    for (int r = 14; r < 20; ++r)
        EXPECT_EQ(row(r, 2, 76), std::string(75, '.')) << "row " << r;
    EXPECT_EQ(row(14, 77, 77), " ");
    label::open_merge_file("BIG.TXT");
    EXPECT_EQ(merge_file().line_ends, 2000);
}

TEST_F(MergeFile, DotsDrawnAtOnceLeaveTheWindowAsDotsOneByOne) {
    const struct {
        int row, col;
        long dots;
    } cases[] = {{14, 2, 0},
                 {14, 2, 1},
                 {14, 2, 75},
                 {14, 2, 76},
                 {14, 40, 37},
                 {14, 40, 38},
                 {20, 70, 10},
                 {17, 5, 600},
                 {14, 2, 2000},
                 {0, 0, 5000},
                 // around the most lines that can be passed over unseen
                 {16, 30, 47 + 75 * 7},
                 {16, 30, 47 + 75 * 8},
                 {16, 30, 47 + 75 * 8 + 1},
                 {19, 60, 17 + 75 * 9 - 1},
                 {15, 2, 75 * 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dots) + " dots from " + std::to_string(c.row) + "," +
                     std::to_string(c.col));
        auto fill = [&](bool at_once) {
            for (int r = 14; r <= 20; ++r)
                screen::put_text(r, 2, screen::normal_attr(), std::string(76, 'x').c_str());
            label::data_window() = {c.row, c.col};
            if (at_once)
                label::flow_dots(c.dots);
            else
                for (long i = 0; i < c.dots; ++i)
                    label::flow_text(".");
            std::string window;
            for (int r = 14; r <= 20; ++r)
                window += row(r, 2, 77) + "\n";
            return window + std::to_string(label::data_window().flow_row) + "," +
                   std::to_string(label::data_window().flow_col);
        };
        std::string one_by_one = fill(false);
        EXPECT_EQ(fill(true), one_by_one);
    }
}

TEST_F(MergeFile, FlowTextKeepsShortPiecesWholeAndBreaksLongOnesBeforeALetter) {
    label::clear_data_window();
    label::data_window().flow_row = 14;
    label::data_window().flow_col = 70;
    label::flow_text("<2:Springfield>"); // does not fit: starts the next line
    EXPECT_EQ(row(14, 70, 77), std::string(8, ' '));
    EXPECT_EQ(row(15, 2, 16), "<2:Springfield>");

    label::data_window().flow_row = 17;
    label::data_window().flow_col = 60;
    std::string text = std::string(12, 'A') + " " + std::string(70, 'B');
    label::flow_text(text.c_str()); // 18 cells of room; the blank at 12 is the break
    EXPECT_EQ(row(17, 60, 77), std::string(12, 'A') + std::string(6, ' '));
    EXPECT_EQ(row(18, 2, 72), " " + std::string(70, 'B'));
}

TEST_F(MergeFile, AFileThatCannotBeOpenedLeavesManualEntryAndKeepsTheName) {
    label::open_merge_file("missing.txt  ");
    EXPECT_FALSE(label::data_file_open());
    EXPECT_STREQ(label::data_file_name(), "MISSING.TXT");
    EXPECT_EQ(row(15, 10, 30), "Cannot Open Data File");
    EXPECT_EQ(row(17, 10, 20), "MISSING.TXT");
    EXPECT_EQ(host::headless_attr(15, 10), static_cast<unsigned>(screen::reverse_attr()));
    ::mkdir("ADIR", 0755); // a directory is no data file either
    label::open_merge_file("adir");
    EXPECT_FALSE(label::data_file_open());
}

TEST_F(MergeFile, ANameIsCutAtItsFirstBlankAndFoundInAnyCase) {
    write_file("data", "Ann\n");
    label::open_merge_file("a:data file.txt");
    EXPECT_STREQ(label::data_file_name(), "A:DATA");
    ASSERT_TRUE(label::data_file_open());
    EXPECT_EQ(fields(), Fields{"Ann"});
    label::open_merge_file("");
    EXPECT_FALSE(label::data_file_open());
}

TEST_F(MergeFile, MovesToARecordByNumber) {
    std::string lines;
    for (int i = 1; i <= 30; ++i)
        lines += "r" + std::to_string(i) + "\n";
    lines += "tail";
    open_data(lines);
    struct Case {
        const char* typed;
        long record;
        const char* field;
    } cases[] = {
        {"20\r", 20, "r20"},  // forward
        {"25\r", 25, "r25"},  // forward from there
        {"12\r", 12, "r12"},  // before two thirds: read again from the top
        {"10\r", 10, "r10"},  // just behind: step back
        {"0\r", 1, "r1"},     // 0 or 1: the first record
        {"99\r", 31, "tail"}, // past the end: the text after the last line end
        {"junk\r", 1, "r1"},  // not a number counts as 0
    };
    for (const Case& c : cases) {
        host::headless_type(std::string(c.typed));
        label::move_to_record();
        EXPECT_EQ(merge_file().current, c.record) << c.typed;
        EXPECT_STREQ(label::field_text(1), c.field) << c.typed;
    }
    host::headless_push(host::keys::Esc);
    label::move_to_record();
    EXPECT_EQ(row(12, 2, 36), "Enter Record (Line) Number In File:");
}

TEST_F(MergeFile, ViewingRecordsPagesUntilEscape) {
    open_data("one\ntwo\nthree\n");
    host::headless_push({host::keys::PgDn, host::keys::PgDn, host::keys::PgUp, host::keys::Esc});
    label::view_records();
    EXPECT_EQ(fields(), Fields{"two"});
    EXPECT_EQ(row(12, 1, 78), std::string(78, ' '));
}

TEST_F(MergeFile, F1AtEachPromptShowsItsOwnTopic) {
    open_data("one\ntwo\n");
    host::headless_push({host::keys::F1, host::keys::Esc});
    label::view_records();
    host::headless_push({host::keys::F1, host::keys::Esc});
    label::move_to_record();
    host::headless_push({host::keys::F1, host::keys::Esc});
    label::ask_data_file();
    EXPECT_EQ(label_test::help_topics(),
              (std::vector<std::string>{"dataview", "findrec", "datafile"}));
    EXPECT_STREQ(label::field_text(1), "one");
}

TEST_F(MergeFile, TheDataFilePromptOpensTheTypedName) {
    write_file("CUST.TXT", "Ann,Bob\n");
    host::headless_type("cust.txt\r");
    label::ask_data_file();
    ASSERT_TRUE(label::data_file_open());
    EXPECT_EQ(fields(), (Fields{"Ann", "Bob"}));
    host::headless_type("other");
    host::headless_push(host::keys::Esc);
    label::ask_data_file(); // Esc keeps the open file
    EXPECT_TRUE(label::data_file_open());
    EXPECT_STREQ(label::data_file_name(), "CUST.TXT");
}

} // namespace
