/*
 * Drives screen::popup_menu on a simulated 80 by 25 screen and checks the cells it draws, the
 * value it returns and what it leaves behind. A test queues keys, runs a MenuCall and reads the
 * screen back. When the keys run out an exception ends the run with the menu still open, so its
 * drawing can be examined; when a key closes the menu, the return value is checked instead. Keys
 * must be queued before the run, and start() comes between two runs in one test, because an
 * interrupted run leaves its box on the screen.
 */
#include "screen_fixture.hpp"

#include "screen/popup_menu.hpp"
#include "screen/primitives.hpp"

#include <string>
#include <vector>

namespace {

using namespace screen_test;
using host::headless_attr;
using host::headless_text;
namespace keys = host::keys;

// These must stay constexpr: the checks write unsigned{hot_attr}, and a brace conversion from int
// to unsigned compiles only for a constant that is known to fit.
constexpr int item_attr = 0x07, bar_attr = 0x70, hot_attr = 0x0F;

// Holds one set of popup_menu arguments with working defaults, so a test changes just what it is
// about. The vectors store bare pointers, so a string built at run time must outlive the last
// run() that uses it.
struct MenuCall {
    int row = 5, col = 10;
    int description_row = 23;
    int current = 0;
    // The leading blank puts the first letter in the second inner column. The third item has no
    // capital and so no hot letter.
    std::vector<const char*> items{" First", " Second item", " third"};
    // Passed without a length or an end mark, so a test that changes the number of items has to
    // resize this list to match.
    std::vector<const char*> descriptions{"About first", "About second", "About third"};
    const char* title = "Menu";

    int run() const {
        // The null end marker goes into a copy, so items stays as the test set it and run() can be
        // called again. Without the marker nothing passed would tell the menu where the list
        // stops.
        std::vector<const char*> table = items;
        table.push_back(nullptr);
        return screen::popup_menu(row, col, item_attr, bar_attr, hot_attr, description_row, current,
                                  table.data(), descriptions.data(), title);
    }
    // Runs until the script has no more keys, leaving the menu on the screen.
    void run_until_keys_run_out() const { EXPECT_THROW(run(), host::HeadlessKeysExhausted); }
};

// Builds items lettered from A, so 3 gives A-item, B-item and C-item, each after a blank. The
// pointers lead into a static list that the next call clears, so a result may be used only until
// then.
std::vector<const char*> numbered_items(int count) {
    static std::vector<std::string> texts;
    texts.clear();
    for (int i = 0; i < count; ++i)
        texts.push_back(" " + std::string(1, static_cast<char>('A' + i)) + "-item");
    std::vector<const char*> items;
    // The pointers are taken in a second pass because push_back may reallocate texts and move its
    // strings, which can leave earlier c_str() results dangling.
    for (const std::string& t : texts)
        items.push_back(t.c_str());
    return items;
}

class PopupMenu : public ScreenTest {};

TEST_F(PopupMenu, DrawsFrameTitleItemsBarHotLettersAndDescription) {
    MenuCall m;
    m.current = 1;
    m.run_until_keys_run_out();
    // Inner width 12 (" Second item"), box columns 10-23, rows 5-9.
    EXPECT_EQ(headless_text(5, 10, 23), "\xC9\xCD"
                                        "Menu"
                                        "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(headless_text(6, 10, 23), "\xBA First      \xBA");
    EXPECT_EQ(headless_text(7, 10, 23), "\xBA Second item\xBA");
    EXPECT_EQ(headless_text(8, 10, 23), "\xBA third      \xBA");
    EXPECT_EQ(headless_text(9, 10, 23), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
    for (int col = 10; col <= 23; ++col) {
        EXPECT_EQ(headless_attr(5, col), unsigned{hot_attr});
        EXPECT_EQ(headless_attr(9, col), unsigned{hot_attr});
    }
    // The F of " First" is its second character, hence column 12. On row 7 the bar covers the S as
    // well, so the current line shows no separate hot letter.
    for (int col = 11; col <= 22; ++col) {
        EXPECT_EQ(headless_attr(6, col), col == 12 ? unsigned{hot_attr} : unsigned{item_attr});
        EXPECT_EQ(headless_attr(7, col), unsigned{bar_attr});
        EXPECT_EQ(headless_attr(8, col), unsigned{item_attr}); // no capital, no hot letter
    }
    EXPECT_EQ(headless_attr(6, 10), unsigned{hot_attr});
    // Twelve characters centred in 80 columns leave (80 - 12) / 2 = 34 blanks on both sides. The
    // check of column 0 shows that the padding is painted too.
    std::string description = "About second";
    EXPECT_EQ(headless_text(23), std::string(34, ' ') + description + std::string(34, ' '));
    EXPECT_EQ(headless_attr(23, 0), unsigned{bar_attr});
    EXPECT_EQ(headless_text(10, 10, 23), std::string(14, ' ')); // nothing below the box
    EXPECT_EQ(screen::get_cursor_shape(), 0x2607u);             // start line 6 with the hidden bit
    EXPECT_EQ(screen::toolkit().video_segment, 0xB800);
}

TEST_F(PopupMenu, MovingTheBarRedrawsBothLinesAndTheDescription) {
    host::headless_push(keys::Down);
    MenuCall m;
    m.run_until_keys_run_out();
    // The line the bar has left must get its highlight back in column 12, not just the plain
    // attribute.
    EXPECT_EQ(headless_attr(6, 11), unsigned{item_attr});
    EXPECT_EQ(headless_attr(6, 12), unsigned{hot_attr});
    EXPECT_EQ(headless_attr(7, 11), unsigned{bar_attr});
    EXPECT_EQ(headless_attr(7, 12), unsigned{bar_attr});
    EXPECT_EQ(headless_text(23, 34, 45), "About second");
}

// An empty string leaves the description row as it was, while the bar still moves. "About first"
// has 11 characters, so it runs from column (80 - 11) / 2 = 34 to 44.
TEST_F(PopupMenu, EmptyDescriptionKeepsThePreviousOne) {
    host::headless_push(keys::Down);
    MenuCall m;
    m.descriptions = {"About first", "", "About third"};
    m.run_until_keys_run_out();
    EXPECT_EQ(headless_text(23, 34, 44), "About first");
    EXPECT_EQ(headless_attr(7, 11), unsigned{bar_attr});
}

// Two cases press Down first, so that the bar and the description have changed before the screen
// is put back. The pattern makes a cell that was not restored differ from the snapshot.
TEST_F(PopupMenu, EveryWayOutRestoresTheScreenAndShowsTheCursor) {
    const struct {
        const char* name;
        std::vector<host::Key> keys;
        int result;
    } cases[] = {
        {"Esc", {keys::Esc}, screen::menu_esc},
        {"F1", {keys::Down, keys::F1}, screen::menu_help},
        {"hot letter", {keys::ch('s')}, 1},
        {"Enter", {keys::Down, keys::Down, keys::Enter}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(corner_title_profile());
        fill_pattern();
        screen::set_cursor_shape(6, 7);
        screen::set_cursor(2, 3);
        auto before = snapshot();
        for (host::Key k : c.keys)
            host::headless_push(k);
        EXPECT_EQ(MenuCall{}.run(), c.result);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(screen::get_cursor_shape(), 0x0607u);
        EXPECT_EQ(host::headless_pending(), 0);
    }
}

// The Enter added after the keys of a case turns the bar's position into the return value. A start
// index outside the list, such as 5 or -2 with three items, falls back to 0 and is not clamped to
// the last item.
TEST_F(PopupMenu, BarMovesAndWraps) {
    const struct {
        const char* name;
        int items, current;
        std::vector<host::Key> keys;
        int result;
    } cases[] = {
        {"Down from the last wraps to the first", 3, 2, {keys::Down}, 0},
        {"Up from the first wraps to the last", 3, 0, {keys::Up}, 2},
        {"Down Down Up", 3, 0, {keys::Down, keys::Down, keys::Up}, 1},
        {"Home", 3, 2, {keys::Home}, 0},
        {"End", 3, 0, {keys::End}, 2},
        {"one item stays put", 1, 0, {keys::Up, keys::Down, keys::Home, keys::End}, 0},
        {"current beyond the items starts on the first", 3, 5, {}, 0},
        {"current -2 starts on the first", 3, -2, {}, 0},
        {"Tab and Backspace change nothing", 3, 1, {keys::Tab, keys::Backspace}, 1},
        {"a key that is no hot letter changes nothing", 3, 1, {keys::ch('z')}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(corner_title_profile());
        for (host::Key k : c.keys)
            host::headless_push(k);
        host::headless_push(keys::Enter);
        MenuCall m;
        m.items = numbered_items(c.items);
        m.descriptions.assign(c.items, "d");
        m.current = c.current;
        EXPECT_EQ(m.run(), c.result);
    }
}

// The key matches in either case, and the first item wins when several share a capital: items 3, 4
// and 5 all begin with E, so e and E both give 3. In item 7 the small x is passed over and M is
// the hot letter.
TEST_F(PopupMenu, HotLetterIsTheFirstCapitalAndChoosesAtOnce) {
    MenuCall m;
    m.items = {" Business Phone Number (Dial)",
               " Home Phone Number (Dial)",
               " Area Code   : 312",
               " Enter Business Phone Number",
               " Enter Home Phone Number",
               " Enter Area Code",
               " ",
               "  x-Modem settings",
               " lower only"};
    m.descriptions.assign(m.items.size(), "d");
    const struct {
        host::Key key;
        int result;
    } cases[] = {{keys::ch('e'), 3}, {keys::ch('E'), 3}, {keys::ch('h'), 1},
                 {keys::ch('a'), 2}, {keys::ch('M'), 7}, {keys::ch('b'), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(host::key_char(c.key)));
        start(corner_title_profile());
        host::headless_push(c.key);
        EXPECT_EQ(m.run(), c.result);
        EXPECT_EQ(host::headless_pending(), 0);
    }
    // The blank item and the one without a capital are reached with the bar only.
    start(corner_title_profile());
    // Blank and l match nothing, so the bar is still on item 0 when Enter arrives.
    host::headless_push({keys::ch(' '), keys::ch('l'), keys::Enter});
    EXPECT_EQ(m.run(), 0);
    start(corner_title_profile());
    host::headless_push({keys::End, keys::Enter});
    EXPECT_EQ(m.run(), 8);
}

// M is the fifth character, so it stands in column 11 + 4 = 15. The bar starts on the second item
// because it would hide the highlight on the first.
TEST_F(PopupMenu, HotLetterCellIsHighlightedWhereverItStands) {
    MenuCall m;
    m.items = {"  x-Modem settings", " plain"};
    m.descriptions = {"d", "d"};
    m.current = 1;
    m.run_until_keys_run_out();
    for (int col = 11; col <= 28; ++col)
        EXPECT_EQ(headless_attr(6, col), col == 15 ? unsigned{hot_attr} : unsigned{item_attr});
}

// Row 13 leaves rows 14 to 23 for items and 24 for the lower frame, so ten of the twelve fit, A to
// J with indexes 0 to 9. End and Up stop at 9, and the letters of the hidden K and L are ignored.
TEST_F(PopupMenu, BoxIsCutAtTheBottomAndHiddenItemsCannotBeChosen) {
    MenuCall m;
    m.row = 13;
    m.col = 0;
    // The box reaches the bottom row, so the description goes to the top, where it covers no item.
    m.description_row = 0;
    m.items = numbered_items(12);
    m.descriptions.assign(12, "d");
    m.run_until_keys_run_out();
    EXPECT_EQ(headless_text(14, 0, 8), "\xBA A-item\xBA");
    EXPECT_EQ(headless_text(23, 0, 8), "\xBA J-item\xBA");
    EXPECT_EQ(headless_text(24, 0, 8), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");

    const struct {
        std::vector<host::Key> keys;
        int result;
    } cases[] = {{{keys::End, keys::Enter}, 9},
                 {{keys::Up, keys::Enter}, 9},
                 {{keys::ch('k'), keys::ch('L'), keys::Enter}, 0},
                 {{keys::ch('j')}, 9}};
    for (const auto& c : cases) {
        start(corner_title_profile());
        for (host::Key k : c.keys)
            host::headless_push(k);
        EXPECT_EQ(m.run(), c.result);
    }
    m.current = 11; // hidden, so the bar starts on the first item
    start(corner_title_profile());
    host::headless_push(keys::Enter);
    EXPECT_EQ(m.run(), 0);
}

TEST_F(PopupMenu, BoxIsCutAtTheRightEdge) {
    // These 78 characters and the two frame sides fill the 80 columns exactly, so nothing is cut
    // yet.
    std::string wide = " W" + std::string(76, 'w');
    MenuCall m;
    m.row = 2;
    m.col = 0;
    m.items = {wide.c_str()};
    m.descriptions = {"d"};
    m.title = nullptr;
    m.run_until_keys_run_out();
    EXPECT_EQ(headless_text(3), "\xBA" + wide + "\xBA");
    EXPECT_EQ(headless_text(2, 78, 79), "\xCD\xBB");

    start(corner_title_profile());
    fill_pattern();
    // These cells lie to the left of the second box. A frame line on row 2 that ran past column 79
    // would go on into them.
    std::string right_of_box = headless_text(3, 0, 69);
    m.col = 70;
    // From column 70 only 10 columns remain, 8 of them inside the frame, so 8 of the 20 characters
    // are shown.
    m.items = {" Twenty chars item.."};
    m.run_until_keys_run_out();
    EXPECT_EQ(headless_text(2, 70, 79), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(headless_text(3, 70, 79), "\xBA Twenty \xBA");
    EXPECT_EQ(headless_text(3, 0, 69), right_of_box);
    EXPECT_EQ(headless_text(4, 70, 79), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
}

TEST_F(PopupMenu, TitlePlacementFollowsTheProgram) {
    MenuCall main_menu;
    main_menu.row = 11;
    main_menu.col = 44;
    main_menu.items = {" Print Labels Using Data File ", " Exit"};
    main_menu.descriptions = {"d", "d"};
    main_menu.title = "Main Menu";
    main_menu.run_until_keys_run_out();
    EXPECT_EQ(headless_text(11, 44, 56), "\xC9\xCDMain Menu\xCD\xCD");

    // The placement comes from the profile given to start(). Centred, the title with a blank on
    // each side takes 9 cells from (80 - 9) / 2 = 35 to 43, and the blanks carry hot_attr too.
    start(centred_title_profile());
    std::string wide(78, ' ');
    wide[1] = 'D';
    MenuCall command;
    command.row = 13;
    command.col = 0;
    command.description_row = 24;
    command.items = {wide.c_str()};
    command.descriptions = {"d"};
    command.title = "Command";
    command.run_until_keys_run_out();
    EXPECT_EQ(headless_text(13, 34, 44), "\xCD Command \xCD");
    for (int col = 35; col <= 43; ++col)
        EXPECT_EQ(headless_attr(13, col), unsigned{hot_attr});
}

TEST_F(PopupMenu, UnknownExtendedKeysChangeNothing) {
    MenuCall m;
    // With the bar on the middle item, a move in either direction would alter the picture.
    m.current = 1;
    m.run_until_keys_run_out();
    auto untouched = snapshot();

    start(corner_title_profile());
    host::headless_push({keys::PgUp, keys::F2, keys::Left, keys::Right, keys::PgDn, keys::Ins});
    m.run_until_keys_run_out();
    EXPECT_EQ(snapshot(), untouched);

    start(corner_title_profile());
    host::headless_push({keys::PgUp, keys::F2, keys::Left, keys::Enter});
    EXPECT_EQ(m.run(), 1);
}

class PopupMenuFatal : public ScreenTest {};

// Each case runs twice: without keys, to catch the message on the screen, and with one key, which
// removes it. Column 78 leaves only columns 78 and 79, room for the two frame sides and nothing
// between; row 23 fails in the same way.
TEST_F(PopupMenuFatal, BadArgumentsShowWhyUntilAKeyAndCountAsEsc) {
    const struct {
        const char* name;
        int row, col;
        std::vector<const char*> items;
        const char* title;
        int description_row;
        const char* message;
    } cases[] = {
        {"no items", 5, 10, {}, "Menu", 23, "*** popup function: invalid menu argument ***"},
        {"title and items empty",
         5,
         10,
         {"", ""},
         "",
         23,
         "*** popup function: invalid menu argument ***"},
        {"column 78",
         5,
         78,
         {" Item"},
         nullptr,
         23,
         "*** popup function: invalid row or col argument ***"},
        {"row 23",
         23,
         0,
         {" Item"},
         nullptr,
         24,
         "*** popup function: invalid row or col argument ***"},
        {"row beyond the screen",
         30,
         0,
         {" Item"},
         nullptr,
         30,
         "*** popup function: invalid row or col argument ***"},
        {"negative column",
         5,
         -4,
         {" Item"},
         nullptr,
         23,
         "*** popup function: invalid row or col argument ***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(corner_title_profile());
        fill_pattern();
        screen::set_cursor_shape(6, 7);
        auto before = snapshot();
        MenuCall m;
        m.row = c.row;
        m.col = c.col;
        m.items = c.items;
        m.descriptions.assign(c.items.size(), "d");
        m.title = c.title;
        m.description_row = c.description_row;
        // The message stays until a key; off the screen it takes the bottom row.
        m.run_until_keys_run_out();
        int shown_row = c.description_row < 25 ? c.description_row : 24;
        std::string message = c.message;
        // An odd remainder puts the extra blank on the right: the 45-character menu message gets
        // 17 before it and 18 after.
        int pad = (80 - static_cast<int>(message.size())) / 2;
        EXPECT_EQ(headless_text(shown_row),
                  std::string(pad, ' ') + message + std::string(80 - pad - message.size(), ' '));
        EXPECT_EQ(headless_attr(shown_row, 0), unsigned{bar_attr});

        // The same pattern is laid down again, so the snapshot taken ahead of the first run still
        // describes the screen to be restored.
        start(corner_title_profile());
        fill_pattern();
        screen::set_cursor_shape(6, 7);
        host::headless_push(keys::ch('x'));
        EXPECT_EQ(m.run(), screen::menu_esc);
        EXPECT_EQ(host::headless_pending(), 0);
        EXPECT_EQ(snapshot(), before) << "the screen is as it was";
        EXPECT_EQ(screen::get_cursor_shape(), 0x0607u) << "the cursor shows again";
    }
}

} // namespace
