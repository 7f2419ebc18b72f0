// The options file: its 59 lines as written, every setting back as it was
// after a round trip, damaged files read without harm, the name rules and
// the name prompt with its overwrite question.
#include "label_fixture.hpp"

#include "label/options_file.hpp"
#include "support/pty_peer.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace {

using label::settings;
using label_test::LabelTest;
namespace keys = host::keys;

// Splits on CR LF pairs, so a bare CR or LF stays inside its line. Text after the last pair is
// left out of the result but fails the size check below. Empty text gives no lines. Index n of the
// result holds line n + 1 of the file, a shift the tests below keep making.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// The numbers are compared exactly, with no tolerance, so a value such as 16.67 has to come back
// from its text as the same number. The font is compared by its characters, not by address.
void expect_same_page(const label::PageSettings& got, const label::PageSettings& want) {
    EXPECT_EQ(got.cpi, want.cpi);
    EXPECT_EQ(got.lpi, want.lpi);
    EXPECT_EQ(got.paper, want.paper);
    EXPECT_EQ(got.orientation, want.orientation);
    EXPECT_EQ(got.custom_width, want.custom_width);
    EXPECT_EQ(got.custom_height, want.custom_height);
    EXPECT_STREQ(got.font, want.font);
}

class OptionsFile : public LabelTest {
  protected:
    // Puts the name straight into the setting, past the prompt and check_options_name(). That is
    // how tests can use names the prompt would refuse, such as one with a folder in it.
    static void use_file(const char* name) { label::set_text(settings().options_file, name); }
};

TEST_F(OptionsFile, DefaultsAreWrittenInTheirLines) {
    label::reset_settings(label::Mode::label);
    label::save_options();
    std::vector<std::string> lines = lines_of(read_file("PELTAR.$Y$"));
    // 59 lines of layouts, 1 for the field names and 7 for each of the two pages: 59 + 1 + 14 =
    // 74.
    ASSERT_EQ(lines.size(), 74u);
    std::vector<std::string> head(lines.begin(), lines.begin() + 23);
    EXPECT_EQ(head, (std::vector<std::string>{"LPT1", "",   "1", "7", "23", "112", "79", "15",
                                              "31",   "60", "1", "5", "6",  "40",  "2",  "10",
                                              "1",    "NO", "",  "",  "",   "<1>", ""}));
    EXPECT_EQ(lines[30], "0");   // envelope height
    EXPECT_EQ(lines[36], "YES"); // envelope pause
    EXPECT_EQ(lines[42], "<1>"); // 'To' data of line 1
    EXPECT_EQ(lines[58], "<5>");
    // After the 59 of the layouts: field names, then the two pages.
    std::vector<std::string> tail(lines.begin() + 59, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"NO", "10", "6", "LETTER", "PORTRAIT", "8.5", "11",
                                              "DejaVu Sans Mono", "10", "6", "#10", "LANDSCAPE",
                                              "8.5", "11", "DejaVu Sans Mono"}));
}

// A file of the 59 lines alone, written before the page was kept there,
// prints as it always did: 10 characters and 6 lines per inch, labels on the
// system's paper, envelopes on #10 envelopes lying down.
TEST_F(OptionsFile, AFileWithoutThePageReadsWithTheDefaultPages) {
    label::reset_settings(label::Mode::label);
    label::save_options();
    std::vector<std::string> lines = lines_of(read_file("PELTAR.$Y$"));
    std::string old_layout;
    for (int i = 0; i < 59; ++i)
        old_layout += lines[static_cast<std::size_t>(i)] + "\r\n";
    write_file("OLD.$Y$", old_layout);
    // Two system papers show that the label page's default follows the environment while the
    // envelope stays on #10. The custom size stays 8.5 by 11 even with A4.
    for (label::Paper system : {label::Paper::letter, label::Paper::a4}) {
        label::configure_page_environment({system, 0, 0});
        label::reset_settings(label::Mode::label);
        label::PageSettings& l = settings().label_page;
        // Values other than the defaults, so that a load which merely skipped the missing lines
        // would leave 17, legal and 3 behind and fail the comparison.
        l.cpi = 17;
        l.paper = label::Paper::legal; // a page set before the file is read
        settings().envelope_page.lpi = 3;
        use_file("OLD.$Y$");
        label::load_options();
        using label::Orientation;
        expect_same_page(l, {10, 6, system, Orientation::portrait, 8.5, 11, "DejaVu Sans Mono"});
        expect_same_page(settings().envelope_page,
                         {10, 6, label::Paper::envelope_10, Orientation::landscape, 8.5, 11,
                          "DejaVu Sans Mono"});
        EXPECT_STREQ(settings().field_names, "") << "a missing line reads as empty: off";
    }
    // The last pass left A4 as the system paper. Without this, tests that run later in the same
    // process and expect LETTER could see it.
    label::configure_page_environment({});
}

// Each page line read as written, in any case and with a decimal comma;
// what the setting cannot take reads as its default, the rest of the page
// as the file gives it.
TEST_F(OptionsFile, PageLinesReadTheirValuesAndTheDefaultForNonsense) {
    const struct {
        int line; // 61-67: the label page
        const char* text;
        const char* saved;                    // as read back and saved again
        const char* envelope_saved = nullptr; // when the envelope's default differs
    } cases[] = {
        {61, "12", "12"},
        {61, "16,67", "16.67"},
        {61, " 15 ", "15"},
        {61, "0", "10"},
        {61, "1000", "10"},
        {61, "-12", "10"},
        {61, "1e3", "10"},
        {61, "twelve", "10"},
        {61, "", "10"},
        {62, "8", "8"},
        {62, "100.5", "6"},
        {63, "a4", "A4"},
        {63, "comm10", "#10"},
        {63, "Monarch", "MONARCH"},
        {63, "A3", "LETTER", "#10"},
        {64, "landscape", "LANDSCAPE"},
        {64, "sideways", "PORTRAIT", "LANDSCAPE"},
        {65, "4.25", "4.25"},
        {65, "0", "8.5"},
        {65, "0.5", "8.5"},
        {66, "100", "100"},
        {66, "101", "11"},
        {66, "-6", "11"},
        {67, "Liberation Mono", "Liberation Mono"},
        {67, "", "DejaVu Sans Mono"},
    };
    label::reset_settings(label::Mode::label);
    label::save_options();
    std::vector<std::string> defaults = lines_of(read_file("PELTAR.$Y$"));
    for (const auto& c : cases) {
        std::vector<std::string> lines = defaults;
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        lines[static_cast<std::size_t>(c.line - 1 + 7)] = c.text; // the envelope's too
        std::string file;
        for (const std::string& l : lines)
            file += l + "\r\n";
        write_file("CASE.$Y$", file);
        // Clears what the case before loaded, so that a default seen below comes from this file's
        // text and not from a leftover.
        label::reset_settings(label::Mode::label);
        use_file("CASE.$Y$");
        label::load_options();
        // Writes over the file just read, since the name in the settings has not changed. The
        // damaged text is gone from CASE.$Y$ afterwards.
        label::save_options();
        std::vector<std::string> saved = lines_of(read_file("CASE.$Y$"));
        ASSERT_EQ(saved.size(), 74u);
        EXPECT_EQ(saved[static_cast<std::size_t>(c.line - 1)], c.saved) << c.line << " " << c.text;
        // The two pages fall back to different defaults for paper and orientation: "A3" gives
        // LETTER for labels but #10 for envelopes. Where no second value is given, both pages must
        // save the same text.
        const char* envelope = c.envelope_saved ? c.envelope_saved : c.saved;
        EXPECT_EQ(saved[static_cast<std::size_t>(c.line - 1 + 7)], envelope) << c.text;
        // The other 12 page lines must be untouched, which shows that one bad value does not reset
        // the page around it.
        for (int line = 61; line <= 74; ++line)
            if (line != c.line && line != c.line + 7) {
                EXPECT_EQ(saved[static_cast<std::size_t>(line - 1)],
                          defaults[static_cast<std::size_t>(line - 1)])
                    << "line " << line << " with " << c.text;
            }
    }
}

TEST_F(OptionsFile, ASavedFileBringsBackEverySetting) {
    // The checks after the reload go through this same reference, so they rely on settings()
    // handing out one object that start() resets in place.
    label::Settings& s = settings();
    label::set_text(s.printer_destination, "LABELS.PRN");
    label::set_data_file_name("CUSTOMER.TXT");
    label::display().display_kind = label::DisplayKind::monochrome;
    label::display().colors.intense[1] = 0x1E;
    label::set_text(s.labels.paglen, "66");
    label::set_text(s.labels.noacross, "3");
    label::set_text(s.labels.pause, "YES");
    // The doubled backslash puts the characters \x1b in the setting, not an escape byte. Such
    // notations must come back from the file as they were typed, and so must the leading blanks in
    // the block data below.
    label::set_text(s.label_preprt, "^[@\\x1b(s12H<1>");
    label::set_text(s.label_postprt, std::string(80, 'r').c_str());
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i);
        label::set_text(s.label_block[i].prefix, ("^[" + n).c_str());
        label::set_text(s.label_block[i].data, ("  <" + n + "> line").c_str());
        label::set_text(s.envelope_block[i].from_prefix, ("fp" + n).c_str());
        label::set_text(s.envelope_block[i].from_data, ("fd" + n).c_str());
        label::set_text(s.envelope_block[i].to_prefix, ("tp" + n).c_str());
        label::set_text(s.envelope_block[i].to_data, std::string(40, 'a' + i).c_str());
    }
    label::set_text(s.envelopes.tolmar, "45");
    label::set_text(s.envelope_preprt, "\\27&l81A");
    label::set_text(s.field_names, "YES");
    // Every field differs from its default and from the same field of the envelope page, so
    // neither a line that was not read nor two exchanged pages can pass.
    const label::PageSettings label_page = {
        12, 8, label::Paper::a4, label::Orientation::landscape, 4.25, 6, "DejaVu Sans Mono:bold"};
    const label::PageSettings envelope_page = {
        16.67, 3, label::Paper::custom, label::Orientation::portrait, 9, 3.875, "Noto Sans Mono"};
    s.label_page = label_page;
    s.envelope_page = envelope_page;
    use_file("SAVED.$Y$");
    label::save_options();
    std::string first = read_file("SAVED.$Y$");

    start(label::Mode::envelope); // everything back to the defaults
    use_file("SAVED.$Y$");
    label::load_options();
    EXPECT_STREQ(s.printer_destination, "LABELS.PRN");
    EXPECT_STREQ(label::data_file_name(), "CUSTOMER.TXT");
    EXPECT_FALSE(label::data_file_open()); // the name is not opened
    EXPECT_EQ(label::display().display_kind, label::DisplayKind::monochrome);
    EXPECT_EQ(label::display().colors.intense[1], 0x1E);
    EXPECT_STREQ(s.labels.paglen, "66");
    EXPECT_STREQ(s.label_preprt, "^[@\\x1b(s12H<1>");
    EXPECT_EQ(std::string(s.label_postprt), std::string(80, 'r'));
    EXPECT_STREQ(s.label_block[3].data, "  <3> line");
    EXPECT_EQ(std::string(s.envelope_block[4].to_data), std::string(40, 'e'));
    EXPECT_STREQ(s.envelopes.tolmar, "45");
    EXPECT_STREQ(s.field_names, "YES");
    expect_same_page(s.label_page, label_page);
    expect_same_page(s.envelope_page, envelope_page);
    use_file("AGAIN.$Y$");
    label::save_options();
    // Comparing the two files byte for byte also covers the settings not checked one by one above,
    // such as labels.noacross and the 'From' blocks.
    EXPECT_EQ(read_file("AGAIN.$Y$"), first);
}

TEST_F(OptionsFile, AShortFileEmptiesWhatItLacks) {
    write_file("SHORT.$Y$", "PRN\r\nDATA.TXT\r\n0\r\n7\r\n23\r\n112\r\n79\r\n15\r\n31\r\n");
    // The case differs from the name on disk, so the load has to find the file whatever the case
    // of its letters.
    use_file("short.$y$");
    label::load_options();
    EXPECT_STREQ(settings().printer_destination, "PRN");
    EXPECT_STREQ(settings().labels.paglen, "");
    EXPECT_STREQ(settings().envelopes.pause, "");
    EXPECT_STREQ(settings().label_block[0].data, "");
    EXPECT_STREQ(settings().envelope_block[4].to_data, "");
    // The third line chooses the display: "0" here gives monochrome.
    EXPECT_EQ(label::display().display_kind, label::DisplayKind::monochrome);
}

TEST_F(OptionsFile, OverlongLinesAreCutAndGarbageNumbersDoNoHarm) {
    std::string file = std::string(600, 'd') + "\r\n"; // 512, one dropped, the rest a line
    file += "7\r\n99999\r\nabc\r\n-5\r\n\x01\xff\r\n";
    // The length is given because a plain literal would end at its first NUL and add nothing.
    file += std::string("\0\0\0", 3) + "\r\n";
    for (int i = 0; i < 20; ++i)
        file += "12345678\r\n";
    file += std::string(45, 'L') + "\r\n";
    write_file("BAD.$Y$", file);
    use_file("BAD.$Y$");
    label::load_options();
    EXPECT_EQ(std::string(settings().printer_destination), std::string(40, 'd'));
    EXPECT_EQ(std::string(label::data_file_name()), std::string(40, 'd')); // 87 left over
    EXPECT_EQ(label::display().display_kind,
              label::DisplayKind::colour); // "7": no third column of colours
    // 99999 does not fit in 16 bits and wraps to 99999 - 131072 = -31073. "abc" on the next line
    // has no digits and reads as 0.
    EXPECT_EQ(label::display().colors.normal[0], static_cast<std::int16_t>(99999));
    EXPECT_EQ(label::display().colors.normal[1], 0);
    EXPECT_STREQ(settings().labels.topmar, "1234");
    EXPECT_EQ(std::string(settings().label_block[4].prefix), std::string(40, 'L'));
}

TEST_F(OptionsFile, ReadingStopsAtCtrlZAndAMissingFileChangesNothing) {
    // The literal is split because a hex escape takes in all hex digits that follow it: unsplit,
    // the 7 would belong to the escape.
    write_file("CTLZ.$Y$", "PRN\r\nX.TXT\r\n1\x1a"
                           "7\r\n23\r\n");
    use_file("CTLZ.$Y$");
    label::load_options();
    EXPECT_STREQ(settings().printer_destination, "PRN");
    // Had reading gone on past the Ctrl-Z, the line "23" would be the fourth and end up here. The
    // 0 shows that the line counts as missing.
    EXPECT_EQ(label::display().colors.normal[0], 0);

    start(label::Mode::label);
    // Unlike a short file, which empties what it lacks, a file that cannot be found leaves the
    // values from start() in place.
    use_file("NOTHERE.$Y$");
    label::load_options();
    EXPECT_STREQ(settings().printer_destination, "OUT.PRN");
    EXPECT_STREQ(settings().labels.paglen, "60");
}

TEST_F(OptionsFile, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    // A missing folder, and a file that can no longer grow (a full disk):
    // the message, the reason on the row below, and the old file untouched.
    // (The report waits for a key: the script ends there.)
    use_file("NODIR\\X.$Y$");
    // Something to cover on the row the reason is written to, so that its return can be checked.
    screen::put_text(13, 1, 7, "frame");
    host::headless_push(keys::ch('k'));
    label::save_options();
    EXPECT_EQ(row(12, 2, 25), "Cannot Save Options File");
    EXPECT_EQ(row(13, 0, 7), " frame  ") << "the row below is given back after the key";
    // No key is queued this time, so the report's wait throws and the reason stays on the screen
    // to be read.
    EXPECT_THROW(label::save_options(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(13, 2, 15), "No Such Folder");
    EXPECT_FALSE(std::filesystem::exists("NODIR"));

    write_file("KEEP.$Y$", "old contents\r\n");
    use_file("KEEP.$Y$");
    struct rlimit old_limit;
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    // Even 74 empty lines with CR LF take 148 bytes, so a limit of 64 stops the save partway. Only
    // the soft limit is lowered, which lets the process raise it again afterwards.
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process. With the signal ignored, the write fails with an error
    // instead, which the save can then report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(label::save_options(), host::HeadlessKeysExhausted);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(row(12, 2, 25), "Cannot Save Options File");
    EXPECT_EQ(row(13, 2, 28), "The File Would Be Too Large");
    EXPECT_EQ(read_file("KEEP.$Y$"), "old contents\r\n");
    // Counts everything in the working folder, where KEEP.$Y$ should be alone.
    auto entries = std::distance(std::filesystem::directory_iterator("."),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST_F(OptionsFile, ASaveThroughALinkWritesOnlyARegularFile) {
    // A device of the test's own (a pseudo-terminal), a FIFO and a folder,
    // behind a link and in the name's own place: refused, left as they are.
    testing_pty::SparePty pty;
    ASSERT_FALSE(pty.path.empty());
    const std::string& device = pty.path;
    // Opening a FIFO for writing normally blocks until a reader appears, so a save that did not
    // check the kind of file first would hang here.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    std::filesystem::create_directory("folder");
    write_file("other.txt", "old\r\n");
    struct Case {
        const char* name;
        const char* leads_to; // nullptr: the name itself
        const char* reason;
    };
    const Case cases[] = {
        {"TTY.$Y$", device.c_str(), "That Name Leads To A Device, Not A File"},
        {"PIPE.$Y$", "pipe", "That Name Leads To A FIFO, Not A File"},
        {"DIR.$Y$", "folder", "That Name Leads To A Folder, Not A File"},
        {"pipe", nullptr, "That Name Leads To A FIFO, Not A File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.leads_to)
            std::filesystem::create_symlink(c.leads_to, c.name);
        use_file(c.name);
        EXPECT_THROW(label::save_options(), host::HeadlessKeysExhausted) << "the report waits";
        EXPECT_EQ(row(12, 2, 25), "Cannot Save Options File");
        // row() takes its last column as inclusive: a reason of 37 characters starting at column 2
        // ends at column 38.
        EXPECT_EQ(row(13, 2, 2 + static_cast<int>(std::strlen(c.reason)) - 1), c.reason);
    }
    // A save that replaced the name with a new file would have turned these into regular files.
    // The empty folder also shows that nothing was written inside it.
    EXPECT_TRUE(std::filesystem::is_fifo("pipe"));
    EXPECT_TRUE(std::filesystem::is_character_file(device));
    EXPECT_TRUE(std::filesystem::is_empty("folder"));

    // A link to a regular file in another folder is written through.
    std::filesystem::create_symlink("folder/../other.txt", "OTHER.$Y$");
    // The link's path goes into the folder and out again, so it ends at other.txt.
    use_file("OTHER.$Y$");
    label::save_options();
    // The link must survive as a link, with the 74 lines in its target. Renaming a new file over
    // the link's own name would break this.
    EXPECT_TRUE(std::filesystem::is_symlink("OTHER.$Y$"));
    EXPECT_EQ(lines_of(read_file("other.txt")).size(), 74u);
}

// A legal name is changed in place: upper case, and .$Y$ added if it has no dot. A refused name is
// left exactly as typed. The last two cases mark the length limit: 37 characters and the 4 added
// make 41, while 38 would make 42 and is refused.
TEST_F(OptionsFile, NamesFollowTheRules) {
    struct Case {
        const char* typed;
        int legal;
        const char* result;
    } cases[] = {
        {"setup", 1, "SETUP.$Y$"},
        {"my.opt", 1, "MY.OPT"},
        {"my.opt.old", 0, "my.opt.old"},
        {"c:setup", 0, "c:setup"},
        {"a b", 0, "a b"},
        {"dir\\file", 0, "dir\\file"},
        {"Label_1-$", 1, "LABEL_1-$.$Y$"},
        {"0123456789012345678901234567890123456", 1, "0123456789012345678901234567890123456.$Y$"},
        {"01234567890123456789012345678901234567", 0, "01234567890123456789012345678901234567"},
    };
    for (const Case& c : cases) {
        // The check writes into its argument, so the buffer needs room for the added extension: 41
        // characters and the ending NUL at most here.
        char name[48];
        std::strcpy(name, c.typed);
        EXPECT_EQ(label::check_options_name(name), c.legal) << c.typed;
        EXPECT_STREQ(name, c.result) << c.typed;
    }
}

TEST_F(OptionsFile, ThePromptFindsFilesToReadAndAsksBeforeOverwriting) {
    write_file("OLD.$Y$", "x\r\n");
    // All keys are queued before the call, as the prompt takes them while it runs. A refused name
    // keeps the prompt open, so an Esc must follow to end it with 0.
    host::headless_type("nothere\r");
    host::headless_push(keys::Esc);
    EXPECT_EQ(label::ask_options_file(false), 0);
    EXPECT_EQ(row(12, 61, 74), "File Not Found");

    host::headless_type("a:b\r");
    host::headless_push(keys::Esc);
    EXPECT_EQ(label::ask_options_file(false), 0);
    EXPECT_EQ(row(12, 61, 77), "Illegal File Name");

    host::headless_type("old\r");
    EXPECT_EQ(label::ask_options_file(false), 1);
    EXPECT_STREQ(settings().options_file, "OLD.$Y$");

    // Saving over it: N asks for the name again, Y accepts.
    host::headless_type("old\rn");
    host::headless_push(keys::Enter); // the name as it stands
    host::headless_type("y");
    EXPECT_EQ(label::ask_options_file(true), 1);
    EXPECT_STREQ(settings().options_file, "OLD.$Y$");

    // No file of this name exists, so there is no question and no answer is queued. When reading,
    // the same situation gives "File Not Found".
    host::headless_type("new\r");
    EXPECT_EQ(label::ask_options_file(true), 1);
    EXPECT_STREQ(settings().options_file, "NEW.$Y$");
    // Columns 2 to 77 are 76 characters: the prompt's row is blank again once a name is accepted.
    EXPECT_EQ(row(12, 2, 77), std::string(76, ' '));
}

TEST_F(OptionsFile, F1AtTheNameAndTheOverwriteQuestionShowsTheirTopics) {
    write_file("OLD.$Y$", "x\r\n");
    // One Esc is enough after F1: it ends the prompt, so the help itself takes no key from the
    // queue.
    host::headless_push({keys::F1, keys::Esc});
    EXPECT_EQ(label::ask_options_file(true), 0);
    host::headless_type("old\r");
    // Here both keys reach the overwrite question. Esc gives up the whole prompt there, and the
    // typed name is not kept.
    host::headless_push({keys::F1, keys::Esc});
    EXPECT_EQ(label::ask_options_file(true), 0);
    // The topics come in the order they were asked for: the name's from the first call, the
    // question's from the second.
    EXPECT_EQ(label_test::help_topics(), (std::vector<std::string>{"dfltfile", "dfovrwrt"}));
    EXPECT_STREQ(settings().options_file, "PELTAR.$Y$"); // Esc keeps the current name
    EXPECT_EQ(read_file("OLD.$Y$"), "x\r\n");
}

} // namespace
