// The help viewer as the user meets it: F1 shows the topic, the paging keys
// move through it, Esc gives the screen back, and problems are reported.
#include "viewer_fixture.hpp"

#include "screen/primitives.hpp"
#include "support/cell_print.hpp"

namespace {

using namespace helpview_test;

TEST_F(ViewerTest, TopicIsShownWithTitleFirstPageAndKeyLines) {
    install({{"SETUPE", "x"}, {"MAINLABL", numbered_text(40)}});
    // The result is false because the keys run out with the help still open; that leaves the page
    // on the screen to be read.
    EXPECT_FALSE(show("mainlabl", {}));
    EXPECT_EQ(host::headless_char(0, 0), 0xC9u);
    EXPECT_EQ(host::headless_char(3, 0), 0xC9u);
    EXPECT_EQ(host::headless_char(20, 79), 0xBCu);
    EXPECT_EQ(row_text(1, 2, 9), "MAINLABL");
    // "Numbered Lines" (14) centred in 76 columns from column 2: 31 blanks
    EXPECT_EQ(row_text(1, 33, 46), "Numbered Lines");
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
    // Rows 4 to 19 hold the text, so a page is 16 lines.
    EXPECT_EQ(row_text(19, 2, 77), "Line 0016");
    // the key frames are drawn over the blanks between the key names
    EXPECT_EQ(row_text(22, 9),
              "Esc\xB3 Exits Help       \xB3PgUp\xB3 Previous Page     \xB3UpArrow\xB3 Scroll Up");
    EXPECT_EQ(row_text(23, 32), "PgDn\xB3 Next Page         \xB3"
                                "DnArrow\xB3 Scroll Down");
    EXPECT_EQ(host::headless_char(21, 8), 0xDAu);
    EXPECT_EQ(host::headless_char(24, 64), 0xD9u);
}

TEST_F(ViewerTest, F1AtThePressEnterPauseShowsItsTopic) {
    install({{"WAIT", "Press Enter To Continue\r\nThe program is waiting.\r\n"}});
    // The hook has to be set here, after SetUp has reset the toolkit; wait_for_enter reaches the
    // viewer through it when F1 is pressed.
    screen::toolkit().show_help = helpview::show_help;
    screen::put_text(10, 0, 0x07, "before");
    host::headless_push({keys::F1});
    EXPECT_THROW(screen::wait_for_enter(24, 0), host::HeadlessKeysExhausted);
    EXPECT_EQ(row_text(1, 2, 5), "WAIT");
    EXPECT_EQ(row_text(4, 2, 77), "The program is waiting.");
    // Esc leaves the help, Enter the pause; the screen is as it was
    host::headless_start();
    screen::put_text(10, 0, 0x07, "before");
    host::headless_push({keys::F1, keys::Esc, keys::Enter});
    screen::wait_for_enter(24, 0);
    EXPECT_EQ(row_text(10), "before");
    // Nothing is left over: the pause took F1 and Enter, and the help took Esc.
    EXPECT_EQ(host::headless_pending(), 0);
}

TEST_F(ViewerTest, PagingKeysMoveThroughTheText) {
    struct Case {
        const char* what;
        // The key lists live as long as cases because they are initialised in place. An
        // initializer_list does not own its keys, so a Case built elsewhere and copied in would
        // refer to keys that are gone.
        std::initializer_list<host::Key> keys;
        const char* top;    // row 4
        const char* bottom; // row 19
    } cases[] = {
        {"PgDn", {keys::PgDn}, "Line 0017", "Line 0032"},
        {"PgDn twice", {keys::PgDn, keys::PgDn}, "Line 0033", ""},
        {"past the end", {keys::PgDn, keys::PgDn, keys::PgDn}, "Line 0033", ""},
        {"Up after the last page", {keys::PgDn, keys::PgDn, keys::Up}, "Line 0032", ""},
        {"PgUp", {keys::PgDn, keys::PgUp}, "Line 0001", "Line 0016"},
        {"Down", {keys::Down}, "Line 0002", "Line 0017"},
        {"Down Up", {keys::Down, keys::Up}, "Line 0001", "Line 0016"},
        {"Up at the top", {keys::Up}, "Line 0001", "Line 0016"},
        {"End", {keys::End}, "Line 0025", "Line 0040"},
        {"End Home", {keys::End, keys::Home}, "Line 0001", "Line 0016"},
        {"other keys", {keys::ch('x'), keys::F1, keys::Left}, "Line 0001", "Line 0016"},
    };
    // With 40 lines PgDn and End finish differently. PgDn moves by whole pages, 1, 17, 33, and
    // stops on a last page of 8 lines; End fills the window, 25 to 40. Up from the short page
    // shows 32 to 40, nine lines, so row 19 is still blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::headless_start();
        install({{"MAINLABL", numbered_text(40)}});
        EXPECT_FALSE(show("mainlabl", c.keys));
        EXPECT_EQ(row_text(4, 2, 77), c.top);
        EXPECT_EQ(row_text(19, 2, 77), c.bottom);
    }
    // the last page of 8 lines leaves the rest of the window blank
    host::headless_start();
    EXPECT_FALSE(show("mainlabl", {keys::PgDn, keys::PgDn}));
    EXPECT_EQ(row_text(11, 2, 77), "Line 0040");
    // Columns 1 to 78 are the inside of the frame; the frame itself is still drawn beside the
    // blank rows.
    EXPECT_EQ(row_text(12, 1, 78), "");
}

TEST_F(ViewerTest, ShortTextStaysOnItsOnlyPage) {
    install({{"WAIT", numbered_text(10)}});
    // With 10 lines the end is already in view, so none of these keys may move the text.
    EXPECT_FALSE(show("wait", {keys::PgDn, keys::Down, keys::Up, keys::End}));
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
    EXPECT_EQ(row_text(13, 2, 77), "Line 0010");
    EXPECT_EQ(row_text(14, 1, 78), "");
}

TEST_F(ViewerTest, LongLinesAreCutAndControlBytesTakeAColumn) {
    install({{"WIDE", "Title\r\n" + std::string(100, 'w') + "\r\n\t" + std::string(100, 't') +
                          "\r\nLast\x1A\x1A"}});
    EXPECT_FALSE(show("wide", {}));
    // Columns 2 to 77 give 76 places, so 24 of the 100 characters are cut off. In the next line
    // the tab counts towards the 76, which leaves room for 75 of the t's.
    EXPECT_EQ(row_text(4, 2, 77), std::string(76, 'w'));
    EXPECT_EQ(host::headless_char(4, 79), 0xBAu) << "the frame is not overwritten";
    EXPECT_EQ(row_text(5, 2, 77), std::string(75, 't'))
        << "the tab shows nothing but uses a column";
    EXPECT_EQ(row_text(6, 2, 77), "Last") << "the end-of-file marks are not shown";
}

TEST_F(ViewerTest, EscGivesTheScreenBackCellForCell) {
    install({{"MAINLABL", numbered_text(40)}});
    // Letters, and one code page 437 lacks, which the save must keep too.
    for (int i = 0; i < host::screen_cells; ++i)
        host::video().cells[i] =
            host::Cell{i % 26 ? U'a' + i % 26 : U'\u0141', static_cast<std::uint8_t>(0x01 + i % 7)};
    // A position away from the corners, so that a cursor merely reset to the origin would be
    // noticed.
    screen::set_cursor(7, 33);
    std::vector<host::Cell> before(host::video().cells, host::video().cells + host::screen_cells);
    // Paging redraws the window before Esc, so the screen must come back from the copy made on
    // entry, whatever was drawn since.
    EXPECT_TRUE(show("mainlabl", {keys::PgDn, keys::Down, keys::Esc}));
    std::vector<host::Cell> after(host::video().cells, host::video().cells + host::screen_cells);
    EXPECT_EQ(after, before);
    EXPECT_EQ(host::video().cursor_row, 7);
    EXPECT_EQ(host::video().cursor_col, 33);
    EXPECT_TRUE(temp_files().empty()) << "the temporary file is removed";
}

TEST_F(ViewerTest, EmptyTopicShowsNothing) {
    install({{"MAINLABL", "x"}});
    // It returns at once although no key was given, and row 0, where the title frame would start,
    // stays blank.
    EXPECT_TRUE(show("", {}));
    EXPECT_EQ(row_text(0), "");
}

TEST_F(ViewerTest, MissingTopicIsReportedAndWaitsForAKey) {
    install({{"MAINLABL", "x"}});
    EXPECT_FALSE(show("nosuch", {}));
    // The name is reported in capitals, as it is looked up.
    EXPECT_EQ(row_text(24), "Help topic NOSUCH not found in NORVENLB.HLP. Any key to continue...");
    host::headless_start();
    // F1 counts as a key like others here: it ends the message and does not open help again.
    EXPECT_TRUE(show("nosuch", {keys::F1}));
}

TEST_F(ViewerTest, WildcardTopicShowsEveryMatchingMemberInLibraryOrder) {
    install({{"MAINLABL", "Label main\r\n"},
             {"SETUPE", "Setup\r\n"},
             {"MAINENVL", "Envelope main\r\n"}});
    // Esc closes MAINLABL and the viewer goes on to the next match. SETUPE is passed over, and the
    // keys run out on MAINENVL.
    EXPECT_FALSE(show("main*", {keys::Esc}));
    EXPECT_EQ(row_text(1, 2, 9), "MAINENVL");
}

TEST_F(ViewerTest, AMissingLibraryIsSaidOnTheBottomRowUntilAKey) {
    screen::put_text(10, 0, 0x07, "before");
    screen::put_text(24, 0, 0x07, "bottom row");
    screen::set_cursor(24, 0);
    EXPECT_THROW(viewer({"NORVHELP", "H", "NORVENLB", "mainlabl"}), host::HeadlessKeysExhausted);
    EXPECT_EQ(row_text(24), "Cannot Read File: NORVENLB.HLP. Any key to continue...");
    EXPECT_EQ(row_text(10), "before") << "nothing scrolled";
    EXPECT_EQ(row_text(23), "");

    // After the key the row is given back, and only one key was read.
    host::headless_start();
    screen::put_text(24, 0, 0x07, "bottom row");
    screen::set_cursor(24, 0);
    host::headless_push({keys::Esc, keys::Esc});
    // A library that cannot be read is reported but not counted, so the result is 0, unlike a
    // missing topic, which adds one to the error count.
    EXPECT_EQ(viewer({"NORVHELP", "H", "NORVENLB", "mainlabl"}), 0);
    EXPECT_EQ(row_text(24), "bottom row");
    // Two keys were pushed, so one pending shows that the message took a single key.
    EXPECT_EQ(host::headless_pending(), 1);

    // A path too long for the row is cut at its end, not wrapped.
    host::headless_start();
    std::string deep(120, 'D');
    screen::set_cursor(24, 0);
    EXPECT_THROW(viewer({"NORVHELP", "H", deep, "mainlabl"}), host::HeadlessKeysExhausted);
    // "Cannot Read File: " takes 18 columns, leaving 62 of the 80 for the path; the ".HLP" and the
    // request for a key are cut off with the rest.
    EXPECT_EQ(row_text(24), "Cannot Read File: " + std::string(62, 'D'));
    EXPECT_EQ(row_text(23), "");
}

TEST_F(ViewerTest, MissingLibraryStaysReportedUntilAKey) {
    screen::put_text(10, 0, 0x07, "before");
    EXPECT_FALSE(show("mainlabl", {}));
    EXPECT_NE(row_text(24).find("Cannot Read File: NORVENLB.HLP"), std::string::npos);
    host::headless_start();
    screen::put_text(10, 0, 0x07, "before");
    // Through the help hook the same message is followed by the whole screen being given back, so
    // the row above the message must be blank again.
    EXPECT_TRUE(show("mainlabl", {keys::Enter}));
    EXPECT_EQ(row_text(10), "before");
    EXPECT_EQ(row_text(23), "");
}

TEST_F(ViewerTest, PlainArchiveIsReadWithStandardHeaders) {
    install({{"MAINLABL", numbered_text(3)}}, false);
    EXPECT_FALSE(show("mainlabl", {}));
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
    // Without a preamble the viewer must work out for itself that the headers are the standard
    // ones; a preamble in front of the members makes it expect extended headers.
    EXPECT_TRUE(helpview::viewer().standard_headers);
}

TEST_F(ViewerTest, EveryMethodIsShown) {
    for (PackChoice method :
         {PackChoice::store, PackChoice::pack, PackChoice::squeeze, PackChoice::crunch}) {
        host::headless_start();
        install({{"TOPIC", numbered_text(30), method}});
        // One PgDn also reads on past the first window of each unpacked text.
        EXPECT_FALSE(show("topic", {keys::PgDn}));
        EXPECT_EQ(row_text(4, 2, 77), "Line 0017");
    }
}

TEST_F(ViewerTest, DamagedMembersAreCountedAndStillShown) {
    std::string text = numbered_text(20);
    PackedMember m = pack_member(text, PackChoice::store);
    MemberHeader h = header_for("BADCRC", text, m.data.size());
    // Changing one bit makes the CRC wrong while the stored text stays whole, so the page can
    // still be shown.
    h.crc ^= 1;
    MemorySink out;
    write_member(out, h, m, false);
    out.bytes += "zz"; // garbage before the next member
    PackedMember refused{5, "data"};
    write_member(out, header_for("OLD", "data", 4), refused, false);
    write_library_end(out);
    write_file(dir / "NORVENLB.HLP", out.bytes);
    host::headless_push({keys::Esc, keys::Esc});
    screen::set_cursor(24, 0);
    // CRC error, bad entry, method 5 refused
    EXPECT_EQ(viewer({"NORVHELP", "H", "NORVENLB", "*"}), 3);
}

TEST_F(ViewerTest, TopicWithAPathIsMatchedByItsLastPart) {
    install({{"MAINLABL", numbered_text(3)}});
    // The drive and folders are dropped before the name is looked up, so the title shows just
    // MAINLABL.
    EXPECT_FALSE(show("C:\\HELP\\MAINLABL", {}));
    EXPECT_EQ(row_text(1, 2, 9), "MAINLABL");
}

TEST_F(ViewerTest, OptionsAreReadLetterByLetter) {
    struct Case {
        const char* options;
        int result;
        int attribute;
        const char* message; // on row 24, or "" when none
    } cases[] = {
        {"H[W/B]", 0, 0x17, ""},
        {"H[R+]", 0, 0x0C, ""},
        {"H[]", 0, 0x07, ""},
        {"H[W/W]", 0, 0x07, ""},
        {"H[B/R*]", 0, 0xC1, ""},
        {"-H/", 0, 0x07, ""},
        {"HH", 1, 0x07, "Cannot mix H and H"},
        {"G", 1, 0x07, ""},
        {"HGX[?", 1, 0x07, ""}, // the key is "X[?"; the library has none: a CRC error
    };
    install({{"MAINLABL", "x"}});
    // A colour becomes a text attribute: foreground in the low four bits, background in the next
    // three, blink on top. W/B is 7 on 1, 0x17; R+ is 4 plus 8 for bright, 0x0C; B/R* is 1 on 4,
    // 0x41, plus 0x80 for blink, 0xC1. W/W would be invisible, so 0x07 stays, as it does for empty
    // brackets. Dashes and slashes among the letters are ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        host::headless_start();
        // Attribute and key are kept in the viewer's state, so each case has to start from the
        // defaults.
        helpview::reset_viewer();
        screen::set_cursor(24, 0);
        host::headless_push(keys::Esc);
        EXPECT_EQ(viewer({"NORVHELP", c.options, "NORVENLB", "mainlabl"}), c.result);
        EXPECT_EQ(helpview::viewer().viewer_attribute, c.attribute);
        if (*c.message) {
            EXPECT_EQ(row_text(24), c.message);
        }
        host::headless_start();
    }
}

TEST_F(ViewerTest, OptionCReadsStandardHeadersBehindAPreamble) {
    std::string text = numbered_text(3);
    MemorySink out;
    // A preamble alone would make the viewer expect extended headers, while the member below is
    // written with a standard one; the C in the options settles it.
    out.bytes = "preamble\r\n";
    write_member(out, header_for("TOPIC", text, text.size()), {method_stored, text}, false);
    write_library_end(out);
    write_file(dir / "NORVENLB.HLP", out.bytes);
    host::headless_push(keys::Esc);
    EXPECT_EQ(viewer({"NORVHELP", "HC", "NORVENLB", "topic"}), 0);
}

TEST_F(ViewerTest, UnknownOptionIsNamed) {
    screen::set_cursor(20, 0);
    // There is no library and no key waiting, yet the call returns: the option is refused before
    // the library is opened, since a missing library would wait for a key.
    EXPECT_EQ(viewer({"NORVHELP", "HX", "NORVENLB", "mainlabl"}), 1);
    // The message goes on the row below the cursor set above.
    EXPECT_EQ(row_text(21), "Unknown Option (X)");
}

TEST_F(ViewerTest, KeyOptionIsTheRestOfTheArgument) {
    std::string text = numbered_text(5);
    PackedMember m = pack_member(text, PackChoice::crunch);
    apply_key(m.data, "HC[X");
    MemorySink out;
    write_member(out, header_for("KEYED", text, m.data.size()), m, false);
    write_library_end(out);
    write_file(dir / "NORVENLB.HLP", out.bytes);
    host::headless_push(keys::Esc);
    // G ends the options: all that follows is the key, so the second h is not a repeated H and the
    // bracket starts no colour. The key is turned into capitals, which is why the data was coded
    // with "HC[X".
    EXPECT_EQ(viewer({"NORVHELP", "HGhc[x", "NORVENLB", "keyed"}), 0);
    EXPECT_STREQ(helpview::viewer().data_key, "HC[X");
}

TEST_F(ViewerTest, LibraryNameGetsTheDefaultExtensionOnlyWhenItHasNone) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {{"NORVENLB", "NORVENLB.HLP"},
                 {"topics.lib", "TOPICS.LIB"},
                 {"sub.d/lib", "SUB.D/LIB.HLP"},
                 {"C:\\HELP\\NORVENLB", "C:\\HELP\\NORVENLB.HLP"}};
    // The dot in "sub.d" belongs to a folder, so LIB still gets .HLP; both kinds of slash end the
    // folder part. The path is kept in capitals, and it is set even though opening the file fails.
    for (const auto& c : cases) {
        screen::set_cursor(24, 0);
        host::headless_push(keys::Esc); // none of them exists
        viewer({"NORVHELP", "H", c.name, "x"});
        EXPECT_STREQ(helpview::viewer().library_path, c.path);
    }
}

TEST_F(ViewerTest, LibraryInADeepFolderIsFound) {
    // as when the program is installed several folders down
    fs::path deep = dir;
    // Each level adds 35 characters with its separator, 280 in all. The rest comes from the test's
    // own folder, whose length varies, so the size is checked below before the result is relied
    // on.
    for (int i = 0; i < 8; ++i)
        deep /= "a-folder-with-a-rather-long-name-" + std::to_string(i);
    fs::create_directories(deep);
    write_file(deep / "NORVENLB.HLP", help_library({{"MAINLABL", numbered_text(3)}}));
    ASSERT_GT(deep.string().size(), 300u);
    screen::set_cursor(24, 0);
    host::headless_push(keys::Esc);
    EXPECT_EQ(viewer({"NORVHELP", "H", (deep / "NORVENLB").string(), "mainlabl"}), 0);
    // Called directly, the viewer leaves its last page on the screen after Esc, so the text can
    // still be read here.
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
}

TEST_F(ViewerTest, ErrorCountKeepsGrowingAcrossRequests) {
    install({{"MAINLABL", "x"}});
    EXPECT_TRUE(show("nosuch", {keys::Enter}));
    EXPECT_TRUE(show("nosuch", {keys::Enter}));
    // Each missing topic adds one, and a new request does not clear the count; only the reset in
    // SetUp makes it start from 0.
    EXPECT_EQ(helpview::viewer().error_count, 2);
}

} // namespace
