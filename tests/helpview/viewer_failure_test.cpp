// The viewer's temporary files and its fatal stops: the file goes where
// HELPTEMP or TEMP says, never through an existing name, and is gone on
// every way out; a fatal stop gives the screen back to the program.
#include "viewer_fixture.hpp"

#include "screen/primitives.hpp"
#include "support/cell_print.hpp"

#include <optional>

namespace {

using namespace helpview_test;

void install_raw(const fs::path& dir, int method, const std::string& stored) {
    MemorySink out;
    write_member(out, header_for("BROKEN", "x", stored.size()), {method, stored}, false);
    write_library_end(out);
    write_file(dir / "NORVENLB.HLP", out.bytes);
}

bool screen_shows(const std::string& text) {
    for (int row = 0; row < host::screen_rows; ++row)
        if (host::headless_text(row).find(text) != std::string::npos)
            return true;
    return false;
}

TEST_F(ViewerTest, DamagedCodingStopsTheViewerAfterItsMessageAndTheCallerGoesOn) {
    const struct {
        int method;
        std::string stored;
        const char* message;
    } cases[] = {
        {method_crunched, bytes({13, 1, 2, 3}), "<8> Fails 13/12"},
        {method_squeezed, bytes({0x01, 0x02}), "Error 47"}, // a tree of 513 nodes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        install_raw(dir, c.method, c.stored);
        host::headless_start();
        screen::put_text(5, 0, 0x07, "the caller's screen");

        // The message waits for a key.
        screen::set_cursor(24, 0);
        EXPECT_THROW(viewer({"NORVHELP", "H", "NORVENLB", "broken"}), host::HeadlessKeysExhausted);
        EXPECT_TRUE(screen_shows(c.message));
        EXPECT_TRUE(temp_files().empty()) << "the temporary file goes on every way out";

        host::headless_push(host::keys::ch(' '));
        screen::set_cursor(24, 0);
        EXPECT_EQ(viewer({"NORVHELP", "H", "NORVENLB", "broken"}), helpview::viewer_stopped);
        EXPECT_EQ(host::headless_pending(), 0);

        // Through the help hook the caller gets its screen back.
        host::headless_start();
        screen::put_text(5, 0, 0x07, "the caller's screen");
        auto before =
            std::vector<host::Cell>(host::video().cells, host::video().cells + host::screen_cells);
        EXPECT_TRUE(show("broken", {host::keys::Enter}));
        EXPECT_EQ(
            std::vector<host::Cell>(host::video().cells, host::video().cells + host::screen_cells),
            before);
        EXPECT_TRUE(temp_files().empty());
    }
    // and the next request is served as ever (the broken library had no
    // preamble, so standard headers stay on).
    install({{"MAINLABL", numbered_text(3)}}, false);
    EXPECT_FALSE(show("mainlabl", {}));
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
}

// A few stored bytes that would decode to gigabytes: unpacking stops at the
// declared length and the member is reported damaged.
TEST_F(ViewerTest, AMemberDecodingPastItsLengthIsACrcError) {
    std::string runs;
    for (int i = 0; i < 4000; ++i)
        runs += bytes({'x', 0x90, 0xFF});
    MemorySink out;
    MemberHeader h = header_for("MAINLABL", std::string(100, 'x'), runs.size());
    write_member(out, h, {method_packed, runs}, false);
    write_library_end(out);
    write_file(dir / "NORVENLB.HLP", out.bytes);
    screen::set_cursor(24, 0);
    host::headless_push({keys::Esc});
    EXPECT_EQ(viewer({"NORVHELP", "H", "NORVENLB", "mainlabl"}), 1) << "one error counted";
    EXPECT_TRUE(temp_files().empty());
    // What was unpacked up to the declared length is shown.
    EXPECT_THROW(viewer({"NORVHELP", "H", "NORVENLB", "mainlabl"}), host::HeadlessKeysExhausted);
    std::string shown = row_text(4, 2, 77);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown.find_first_not_of('x'), std::string::npos) << shown;
}

TEST_F(ViewerTest, TemporaryFileNeverReusesAnExistingName) {
    install({{"MAINLABL", numbered_text(3)}});
    write_file(dir / "TMPAA.AAA", "keep");
    fs::create_symlink(dir / "target", dir / "TMPAA.AAB");
    EXPECT_FALSE(show("mainlabl", {}));
    EXPECT_EQ(row_text(4, 2, 77), "Line 0001");
    EXPECT_EQ(read_file(dir / "TMPAA.AAA"), "keep");
    EXPECT_FALSE(fs::exists(dir / "target")) << "the link is not followed";
    EXPECT_EQ(temp_files().size(), 2u);
}

TEST_F(ViewerTest, TemporaryFolderComesFromHelptempThenTemp) {
    install({{"MAINLABL", numbered_text(3)}});
    fs::create_directory(dir / "temp");
    fs::create_directory(dir / "system");
    // A folder that cannot take the file falls back to the system's folder
    // for temporary files (TMPDIR); a topic with nowhere to go is not shown.
    const struct {
        const char* helptemp; // nullptr: not set
        const char* temp;
        const char* tmpdir;
        bool shown;
    } cases[] = {
        {"temp", "missing", "missing", true},
        {"missing", "temp", "missing", false}, // TEMP only when HELPTEMP is not set
        {"missing", "temp", "system", true},
        {nullptr, "temp", "missing", true},
        {nullptr, "missing", "missing", false},
        {nullptr, "missing", "system", true},
        {nullptr, nullptr, "missing", true}, // the current folder
    };
    for (const auto& c : cases) {
        auto in_dir = [&](const char* value) {
            return value ? std::optional<std::string>((dir / value).string()) : std::nullopt;
        };
        auto helptemp = in_dir(c.helptemp), temp = in_dir(c.temp);
        helpview::choose_help_temp_folder(helptemp ? helptemp->c_str() : nullptr,
                                          temp ? temp->c_str() : nullptr);
        testing_support::change_dos_settings(
            [&](dos::DosSettings& s) { s.temp_folder = *in_dir(c.tmpdir); });
        host::headless_start();
        helpview::reset_viewer();
        EXPECT_EQ(show("mainlabl", {}), !c.shown) << "case " << (&c - cases);
        EXPECT_EQ(row_text(4, 2, 77), c.shown ? "Line 0001" : "");
    }
    EXPECT_TRUE(temp_files().empty());
    EXPECT_TRUE(fs::is_empty(dir / "temp"));
    EXPECT_TRUE(fs::is_empty(dir / "system"));
}

TEST_F(ViewerTest, EmptyMemberSaysSoWithoutWaiting) {
    install({{"MAINLABL", ""}});
    EXPECT_TRUE(show("mainlabl", {}));
    screen::reset_toolkit(screen::Profile{});
    helpview::reset_viewer();
    // seen directly: the message stays until the screen is given back
    screen::set_cursor(24, 0);
    viewer({"NORVHELP", "H", "NORVENLB", "mainlabl"});
    EXPECT_EQ(row_text(19, 2, 77), "View File Empty");
}

} // namespace
