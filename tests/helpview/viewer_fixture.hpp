// The help viewer on the headless screen: a private folder holding the help
// library, the temporary files going there too.
#pragma once

#include "helpview/help_request.hpp"
#include "helpview/help_viewer.hpp"
#include "helpview/pack_member.hpp"
#include "helpview/viewer_state.hpp"
#include "host/headless.hpp"
#include "host/video_memory.hpp"
#include "screen/toolkit_state.hpp"
#include "support/dos_settings.hpp"
#include "tool_fixture.hpp"
#include "unpack_fixture.hpp"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace helpview_test {

namespace keys = host::keys;

struct Topic {
    std::string name;
    std::string text;
    PackChoice method = PackChoice::best;
};

// A library with a preamble (extended headers), as the build ships it.
inline std::string help_library(const std::vector<Topic>& topics, bool preamble = true) {
    MemorySink out;
    if (preamble)
        out.bytes = "Help library for tests\r\n";
    for (const Topic& t : topics) {
        PackedMember m = pack_member(t.text, t.method);
        write_member(out, header_for(t.name, t.text, m.data.size()), m, preamble);
    }
    write_library_end(out);
    return out.bytes;
}

// Lines "Line 0001" ... with a title line first.
inline std::string numbered_text(int lines, const std::string& padding = "") {
    std::string text = "Numbered Lines\r\n";
    char line[32];
    for (int i = 1; i <= lines; ++i) {
        std::snprintf(line, sizeof line, "Line %04d", i);
        text += line + padding + "\r\n";
    }
    return text;
}

inline std::string row_text(int row, int first = 0, int last = 79) {
    std::string s = host::headless_text(row, first, last);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

struct ViewerTest : TempDirTest {
    fs::path old_dir;
    void SetUp() override {
        TempDirTest::SetUp();
        old_dir = fs::current_path();
        fs::current_path(dir);
        helpview::choose_help_temp_folder(dir.c_str(), nullptr);
        host::headless_start();
        screen::reset_toolkit(screen::Profile{});
        helpview::reset_viewer();
    }
    void TearDown() override {
        helpview::reset_viewer();
        helpview::choose_help_temp_folder(nullptr, nullptr);
        dos::dos_settings_reset();
        fs::current_path(old_dir);
        TempDirTest::TearDown();
    }
    void install(const std::vector<Topic>& topics, bool preamble = true) {
        write_file(dir / "NORVENLB.HLP", help_library(topics, preamble));
    }
    // Runs the viewer as the help hook does, with the keys given; the last
    // screen it showed stays when the keys run out before Esc.
    bool show(const char* topic, std::initializer_list<host::Key> key_script) {
        host::headless_push(key_script);
        try {
            helpview::show_help(topic);
        } catch (const host::HeadlessKeysExhausted&) {
            return false;
        }
        return true;
    }
    // The viewer called directly, leaving its messages on the screen.
    int viewer(const std::vector<std::string>& args) {
        std::vector<std::vector<char>> storage;
        std::vector<char*> argv;
        for (const std::string& a : args) {
            storage.emplace_back(a.begin(), a.end());
            storage.back().push_back('\0');
        }
        for (auto& s : storage)
            argv.push_back(s.data());
        return helpview::help_viewer(static_cast<int>(argv.size()), argv.data());
    }
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("TMP", 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
};

} // namespace helpview_test
