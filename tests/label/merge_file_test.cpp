// The merge data file as users' files come: records as spreadsheets write
// them (quoted fields holding commas, quotes and line breaks), counted to the
// end of data, read in the character set they were written in, browsed both
// ways, and bad files (binary, NUL bytes, huge records, an unclosed quote,
// Ctrl-Z, no line end) handled.
#include "label_fixture.hpp"

#include "label/merge_file.hpp"
#include "label/printing.hpp"
#include "screen/primitives.hpp"

#include <gtest/gtest.h>

namespace {

using label::merge_file;
using label_test::bytes;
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
        {"one\r", {"one"}}, // the CR of CR LF is not data
        // A doubled quote inside quotes is one quote, as CSV writers write it.
        {"\"He said \"\"hi\"\"\",2", {"He said \"hi\"", "2"}},
        {"\"Widgets \"\"R\"\" Us\",\"a, b\"", {"Widgets \"R\" Us", "a, b"}},
        {"\"\"\"\"", {"\""}},
        {"\"x\"\" y", {"x\" y"}},                           // unclosed: to the end of the data
        {"a\"\"b,c", {"a\"\"b", "c"}},                      // quotes inside an unquoted field stay
        {"5\" disk,\"x\"", {"5\" disk", "x"}},              // an inch mark opens nothing
        {"San Jos\x82 ,Zo\x89", {"San Jos\xC3\xA9", "Zo\xC3\xAB"}}, // code page 437 letters
        // A line break inside quotes is one blank; the record goes on.
        {"\"Acme\nWest Division\",2", {"Acme West Division", "2"}},
        {"\"a\r\n\r\nb\",\"\nc\n\"", {"a  b", "c"}},
        {"\"x\" \"y,z\",w", {"x", "z\"", "w"}}, // after a closing quote nothing opens
    };
    for (const Case& c : cases) {
        open_data(std::string(c.line) + "\n");
        EXPECT_EQ(fields(), c.fields) << "line: " << c.line;
        EXPECT_EQ(label::data_record_count(), 1) << "line: " << c.line;
    }
}

TEST_F(MergeFile, ReadsRecordsAsSpreadsheetsWriteThem) {
    const std::vector<Fields> rows = {
        {"Name", "Company", "City"},
        {"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", "Acme West Division", "Krak\xC3\xB3w"},
        {"O\"Brien", "Smith, Jones & Co.", "Boston"},
        {"padded", "", "say \"hi\""},
    };
    struct Case {
        const char* writer;
        std::string bytes;
    } cases[] = {
        // Python's csv module, quoting as little as it can and everything.
        {"QUOTE_MINIMAL", "Name,Company,City\r\n\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87,"
                          "\"Acme\nWest Division\",Krak\xC3\xB3w\r\n\"O\"\"Brien\",\"Smith, Jones "
                          "& Co.\",Boston\r\n  padded  ,,\"say \"\"hi\"\"\"\r\n"},
        {"QUOTE_ALL", "\"Name\",\"Company\",\"City\"\r\n\"\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82"
                      "\xC4\x87\",\"Acme\nWest Division\",\"Krak\xC3\xB3w\"\r\n\"O\"\"Brien\","
                      "\"Smith, Jones & Co.\",\"Boston\"\r\n\"  padded  \",\"\",\"say \"\"hi\"\"\"\r\n"},
        // A spreadsheet's "CSV UTF-8": a byte-order mark, CR LF inside the
        // quotes too, no line end after the last row.
        {"spreadsheet", "\xEF\xBB\xBFName,Company,City\r\n\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82"
                        "\xC4\x87,\"Acme\r\nWest Division\",Krak\xC3\xB3w\r\n\"O\"\"Brien\","
                        "\"Smith, Jones & Co.\",Boston\r\npadded,,\"say \"\"hi\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        open_data(c.bytes);
        EXPECT_TRUE(label::data_file_utf8());
        ASSERT_EQ(label::data_record_count(), 4);
        for (const Fields& expected : rows) {
            EXPECT_EQ(fields(), expected);
            key(screen::key::pgdn);
        }
        host::headless_type("3\r");
        label::move_to_record();
        EXPECT_EQ(fields(), rows[2]);
        key(screen::key::pgup);
        EXPECT_EQ(merge_file().current, 2);
        EXPECT_EQ(fields(), rows[1]);
    }
}

TEST_F(MergeFile, ReadsAUtf8FileAsUnicode) {
    // As a spreadsheet exports it: a byte-order mark, CR LF, quotes, accents,
    // characters code page 437 lacks, no last line end.
    open_data("\xEF\xBB\xBFName,City\r\n"
              "\"M\xC3\xBCller, Zo\xC3\xAB\",San Jos\xC3\xA9\r\n"
              "\xE2\x82\xAC 5,\xE2\x98\xBA,\xCE\xB1\xE2\x94\x82");
    EXPECT_TRUE(label::data_file_utf8());
    EXPECT_EQ(fields(), (Fields{"Name", "City"}));
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), (Fields{"M\xC3\xBCller, Zo\xC3\xAB", "San Jos\xC3\xA9"}));
    EXPECT_EQ(row(14, 2, 42), " Record: 2  <1:M\x81ller, Zo\x89> <2:San Jos\x82> ");
    key(screen::key::pgdn);
    EXPECT_EQ(label::data_record_count(), 3);
    EXPECT_EQ(fields(), (Fields{"\xE2\x82\xAC 5", "\xE2\x98\xBA", "\xCE\xB1\xE2\x94\x82"}));
    // The window shows each character as itself.
    EXPECT_EQ(host::headless_utf8(14, 2, 34), bytes(u8" Record: 3  <1:€ 5> <2:☺> <3:α│> "));
    key(screen::key::pgup);
    EXPECT_EQ(fields(), (Fields{"M\xC3\xBCller, Zo\xC3\xAB", "San Jos\xC3\xA9"}));
}

TEST_F(MergeFile, JudgesTheCharacterSetOfAFileThatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
        std::string record; // as UTF-8
    } cases[] = {
        {"Windows-1252", "Jos\xE9,M\xFCller,\x80 5,\x8C\x9C\n", false,
         "Jos\xC3\xA9,M\xC3\xBCller,\xE2\x82\xAC 5,\xC5\x92\xC5\x93"},
        {"code page 437", "Jos\x82,M\x81ller,Se\xA4or\n", false,
         "Jos\xC3\xA9,M\xC3\xBCller,Se\xC3\xB1or"},
        {"half UTF-8 and half not", "M\xC3\xBCller\nJos\xE9\n", false, "M\xC3\x83\xC2\xBCller"},
        {"Windows-1252 codes no character has", "\x81\x9D,Jos\xE9 S\xE1nchez\n", false,
         "\xEF\xBF\xBD\xEF\xBF\xBD,Jos\xC3\xA9 S\xC3\xA1nchez"},
        {"UTF-8 cut short at the end", "Jos\xC3\xA9\nM\xC3", false, "Jos\xC3\x83\xC2\xA9"},
        {"ASCII only", "Jose\n", false, "Jose"},
        {"ASCII behind a byte-order mark", "\xEF\xBB\xBFJose\n", true, "Jose"},
        // Bad bytes after a Ctrl-Z are not data.
        {"UTF-8 up to a Ctrl-Z", "Jos\xC3\xA9\n\x1A\xFF", true, "Jos\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_data(c.bytes);
        EXPECT_EQ(label::data_file_utf8(), c.utf8);
        EXPECT_EQ(record(), c.record);
    }
}

TEST_F(MergeFile, ReadsTheCharacterSetTheUserNames) {
    EXPECT_FALSE(label::choose_data_charset("NO-SUCH-SET"));
    EXPECT_FALSE(label::choose_data_charset("UTF-16")); // its bytes are not ASCII's
    ASSERT_TRUE(label::choose_data_charset("ISO-8859-2"));
    open_data("\xA3ukasz,Dvo\xF8\xE1k\n");
    EXPECT_FALSE(label::data_file_utf8());
    EXPECT_EQ(fields(), (Fields{"\xC5\x81ukasz", "Dvo\xC5\x99\xC3\xA1k"}));
    ASSERT_TRUE(label::choose_data_charset("utf-8"));
    open_data("Jos\xC3\xA9,\xFF\n"); // a byte UTF-8 has no use for
    EXPECT_TRUE(label::data_file_utf8());
    EXPECT_EQ(fields(), (Fields{"Jos\xC3\xA9", "\xEF\xBF\xBD"}));
    ASSERT_TRUE(label::choose_data_charset(""));
    open_data("Jos\xE9\n");
    EXPECT_EQ(record(), "Jos\xC3\xA9");
}

TEST_F(MergeFile, KeepsTheFirst1024CharactersOfALongRecordAndSkipsTheRest) {
    std::string e_acute = "\xC3\xA9";
    std::string accents;
    for (int i = 0; i < 1030; ++i)
        accents += e_acute;
    std::string cut_accents;
    for (int i = 0; i < 1024; ++i)
        cut_accents += e_acute;
    std::string exact(1024, 'e'), longer(5000, 'x');
    open_data(exact + "\n" + longer + "\n\"" + std::string(3000, 'q') + "\nstill quoted\"\n" +
              accents + "\nlast\n");
    EXPECT_EQ(merge_file().line_ends, 5);
    EXPECT_EQ(field(1), exact);
    key(screen::key::pgdn);
    EXPECT_EQ(record(), std::string(1024, 'x'));
    key(screen::key::pgdn);
    EXPECT_EQ(record(), "\"" + std::string(1023, 'q'));
    key(screen::key::pgdn);
    EXPECT_EQ(record(), cut_accents); // never half a character
    key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 5);
    EXPECT_EQ(fields(), Fields{"last"});
    host::headless_type("2\r");
    label::move_to_record();
    EXPECT_EQ(record(), std::string(1024, 'x'));
    key(screen::key::pgdn);
    key(screen::key::pgup);
    EXPECT_EQ(merge_file().current, 2);
    EXPECT_EQ(record(), std::string(1024, 'x'));
}

TEST_F(MergeFile, AnUnclosedQuoteRunsToTheEndOfDataAndStillOpens) {
    std::string lines;
    for (int i = 0; i < 50000; ++i)
        lines += "Customer " + std::to_string(i) + ",1 Main St\r\n";
    open_data("Name,Street\n\"Acme, unclosed\n" + lines);
    EXPECT_EQ(label::data_record_count(), 2);
    key(screen::key::pgdn);
    EXPECT_EQ(record().size(), 1024u);
    EXPECT_EQ(fields().size(), 1u);
    key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 2);
    key(screen::key::home);
    EXPECT_EQ(fields(), (Fields{"Name", "Street"}));
    key(screen::key::end);
    EXPECT_EQ(record().substr(0, 15), "\"Acme, unclosed");
}

TEST_F(MergeFile, AHeaderRecordIsNeitherCountedNorNumbered) {
    label::set_text(label::settings().field_names, "YES");
    open_data("\xEF\xBB\xBFName,City\r\n\"Ann\r\nSmith\",Boston\r\nBob,Denver\r\nCy,Austin");
    EXPECT_EQ(merge_file().line_ends, 2);
    EXPECT_EQ(label::data_record_count(), 3);
    EXPECT_EQ(fields(), (Fields{"Ann Smith", "Boston"}));
    EXPECT_EQ(label::field_number(U"city"), 2);
    key(screen::key::end);
    EXPECT_EQ(merge_file().current, 3);
    EXPECT_EQ(fields(), (Fields{"Cy", "Austin"}));
    key(screen::key::home);
    key(screen::key::pgup); // record 1 again, never the names
    EXPECT_EQ(fields(), (Fields{"Ann Smith", "Boston"}));
    host::headless_type("2\r");
    label::move_to_record();
    EXPECT_EQ(fields(), (Fields{"Bob", "Denver"}));
    key(screen::key::pgup);
    EXPECT_EQ(fields(), (Fields{"Ann Smith", "Boston"}));

    // A print run over every record prints the three addresses only.
    one_label_a_page();
    host::headless_push({host::keys::Enter, host::keys::Enter});
    label::print_label_run();
    EXPECT_EQ(printed(), "\r\n   Ann Smith\r\n\f\r\n   Bob\r\n\f\r\n   Cy\r\n\f");

    label::use_field_names(false); // numbered again: the names are record 1
    EXPECT_EQ(label::data_record_count(), 4);
    EXPECT_EQ(fields(), (Fields{"Name", "City"}));
    EXPECT_EQ(label::field_number(U"City"), 0);
}

TEST_F(MergeFile, AHeaderAloneOrOfAThousandNamesStillOpens) {
    label::set_text(label::settings().field_names, "YES");
    open_data("Name,City");
    EXPECT_EQ(label::data_record_count(), 0);
    EXPECT_TRUE(fields().empty());
    key(screen::key::end);
    EXPECT_TRUE(fields().empty());
    std::string names;
    for (int i = 1; i <= 1000; ++i)
        names += "N" + std::to_string(i) + ",";
    open_data(names + "\n1,2,3\n");
    EXPECT_EQ(label::data_record_count(), 1);
    EXPECT_EQ(label::field_number(U"N3"), 3);
    EXPECT_EQ(label::field_number(U"N129"), 129);
    EXPECT_EQ(label::field_number(U"N130"), 0);
}

TEST_F(MergeFile, KeepsTheFirst129FieldsOfALongRecord) {
    std::string line;
    for (int i = 1; i <= 200; ++i)
        line += std::to_string(i) + ",";
    open_data(line + "\n");
    ASSERT_EQ(label::field_count(), 129);
    EXPECT_EQ(field(129), "129");
    EXPECT_EQ(field(130), "");
    std::string million;
    for (int i = 0; i < 1000000; ++i)
        million += "a,";
    open_data(million + "\nnext\n");
    EXPECT_EQ(label::field_count(), 129);
    key(screen::key::pgdn);
    EXPECT_EQ(fields(), Fields{"next"});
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
        {"line ends inside quotes", "\"a\nb\",\"\r\n\"\r\nc\n", 2, 14},
        {"a byte-order mark", "\xEF\xBB\xBF\"a\"\nb", 1, 7},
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
    EXPECT_EQ(fields(), (Fields{"B\xC3\xA9la", "\x01x"}));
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

// Records are read a buffer at a time: a CR LF split between two buffers
// is still one line break, inside quotes and at a record's end, and a CR
// alone stays in the text.
TEST_F(MergeFile, ACrLfSplitBetweenTwoReadsIsOneLineBreak) {
    constexpr std::size_t buffer = 65536;
    const struct {
        const char* what;
        std::string record;
        std::size_t cr_at; // where its first CR lies in it
        Fields fields;
    } cases[] = {
        {"inside quotes", "\"q\r\nr\",s\r\n", 2, {"q r", "s"}},
        {"at the end", "end,z\r\n", 5, {"end", "z"}},
        {"alone", "lone\rcr,y\r\n", 4, {"lone\rcr", "y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines of 100 bytes up to where the CR falls on a buffer's last byte.
        std::string padding;
        long lines = 0;
        for (; padding.size() + 100 <= buffer - 1 - c.cr_at; ++lines)
            padding += std::string(98, 'p') + "\r\n";
        padding += std::string(buffer - 1 - c.cr_at - padding.size() - 2, 'p') + "\r\n";
        ASSERT_EQ(padding.size() + c.cr_at, buffer - 1);
        open_data(padding + c.record + "after\r\n");
        host::headless_type(std::to_string(lines + 2) + "\r");
        label::move_to_record();
        EXPECT_EQ(fields(), c.fields);
        key(screen::key::pgdn);
        EXPECT_EQ(fields(), Fields{"after"});
    }
}

TEST_F(MergeFile, StepsBackOverEmptyLinesLongLinesAndCrLf) {
    std::string big(20000, 'b'); // longer than one backward scan step
    open_data("first\r\n\r\n" + big.substr(0, 1000) + "\r\n" + "x" + big + "\nlast\n");
    for (int i = 0; i < 3; ++i)
        key(screen::key::pgdn);
    EXPECT_EQ(merge_file().current, 4);
    key(screen::key::pgup);
    EXPECT_EQ(field(1), big.substr(0, 1000));
    key(screen::key::pgup);
    EXPECT_TRUE(fields().empty());
    key(screen::key::pgup);
    EXPECT_EQ(fields(), Fields{"first"});
}

TEST_F(MergeFile, SteppingBackThroughALargeFileShowsEachRecordAsReadingForwardDid) {
    // Records of every length up to 1024 and a few longer, empty ones, LF
    // and CR LF mixed, quoted line breaks, far more than the reading buffer
    // holds, and text after a Ctrl-Z.
    std::string bytes;
    for (int i = 0; i < 3000; ++i) {
        std::string text(static_cast<std::size_t>(i * 37 % 1019), static_cast<char>('a' + i % 26));
        if (i % 7 == 0)
            text = "\"" + std::to_string(i) + "\r\nsecond line\n,\"\"third\"\"\",x";
        if (i % 500 == 0)
            text += std::string(3000, 'z');
        bytes += text + std::to_string(i) + (i % 3 ? "\r\n" : "\n") + (i % 50 ? "" : "\n");
    }
    open_data(bytes + "no line end\x1a" + "after,the\nend\n");
    const long last = merge_file().line_ends + 1;
    ASSERT_EQ(last, 3000 + 60 + 1);
    std::vector<std::string> forward{""};
    for (long r = 1; r <= last; ++r, key(screen::key::pgdn))
        forward.push_back(record());
    ASSERT_EQ(forward.back(), "no line end");
    const std::string quoted = "\"0\nsecond line\n,\"\"third\"\"\",x";
    ASSERT_EQ(forward[1], quoted + std::string(1024 - quoted.size(), 'z'));

    for (long r = last - 1; r >= 1; --r) {
        key(screen::key::pgup);
        ASSERT_EQ(merge_file().current, r);
        ASSERT_EQ(record(), forward[static_cast<std::size_t>(r)]) << r;
    }
    // A move by number that steps back lands on the same record too.
    key(screen::key::end);
    host::headless_type("2500\r");
    label::move_to_record();
    EXPECT_EQ(record(), forward[2500]);
    key(screen::key::pgdn);
    EXPECT_EQ(record(), forward[2501]);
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

    // A text of exactly the window's width from its first column ends at
    // its end, which counts as the break: the whole line, nothing after it.
    label::data_window().flow_row = 15;
    label::data_window().flow_col = 2;
    label::flow_text(std::string(76, 'C').c_str());
    EXPECT_EQ(row(15, 2, 77), std::string(76, 'C'));
    EXPECT_EQ(label::data_window().flow_row, 16);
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
        EXPECT_EQ(field(1), c.field) << c.typed;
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
    EXPECT_EQ(field(1), "one");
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
