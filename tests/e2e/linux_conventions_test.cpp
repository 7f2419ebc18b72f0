// The programs as a Linux user first meets them: --help and --version with
// no terminal, and an installed tree that finds its help library.
#include "build_info.hpp"
#include "peltar_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using e2e::TempDir;
using e2e::TmuxSession;

// Runs the program in a session of its own (no controlling terminal) with
// no TERM, from dir; returns its standard output.
std::string run_detached(const std::string& dir, std::vector<std::string> args, int* status) {
    args.insert(args.begin(), {"env", "-u", "TERM", "-C", dir, "setsid", "-w"});
    return e2e::run_program(args, status);
}

bool folder_is_empty(const std::filesystem::path& dir) {
    return std::filesystem::directory_iterator(dir) == std::filesystem::directory_iterator();
}

struct HelpCase {
    const char* program;
    std::vector<std::string> must_name;
};

const HelpCase help_cases[] = {
    {"peltar",
     {"MODE", "OPTIONS-FILE", "DATA-FILE", "LPDEST", "PRINTER", "PELTAR_LPT1", "PELTAR_LP_MODE",
      "PELTAR_CPI", "PELTAR_LPI", "PELTAR_CHARSET", "PELTAR_DATA_CHARSET", "HELPTEMP", "TEMP", "TMPDIR", "PELTAR.$Y$",
      "NORVENLB.HLP", "exit status"}},
    {"norvdial",
     {"-A",
      "-B",
      "-C",
      "-H",
      "-I",
      "-L",
      "-M",
      "-O",
      "-P",
      "-S",
      "-V",
      "-W",
      "-X",
      "-Z",
      "NORVDIAL_COM1",
      "NORVDIAL_COM2",
      "NORVDIAL.CFG",
      "DIARY.LOG",
      "Shift-F1",
      "F12",
      "exit status"}},
    {"helplib", {"build", "list", "test", "extract", "--preamble", "--method", "exit status"}},
};

} // namespace

TEST(LinuxConventionsE2E, HelpAndVersionGoToStandardOutputWithoutATerminal) {
    for (const HelpCase& c : help_cases) {
        TempDir dir;
        int status = -1;
        std::string help =
            run_detached(dir.str(), {e2e::program_path(c.program), "--help"}, &status);
        EXPECT_EQ(status, 0) << c.program;
        EXPECT_EQ(help.rfind("usage: ", 0), 0u) << c.program << ":\n" << help;
        for (const std::string& word : c.must_name)
            EXPECT_NE(help.find(word), std::string::npos) << c.program << " --help lacks " << word;

        std::string version =
            run_detached(dir.str(), {e2e::program_path(c.program), "--version"}, &status);
        EXPECT_EQ(status, 0) << c.program;
        EXPECT_EQ(version, std::string(c.program) + " " + build_info::version +
                               "\nCopyright (c) 2026 The PELTAR and NORVDIAL developers"
                               "\nReleased under the MIT licence; see the LICENSE file.\n");
        EXPECT_TRUE(folder_is_empty(dir.path)) << c.program << " left files behind";
    }
}

TEST(LinuxConventionsE2E, HelpIsAnsweredBeforeTheProgramsOwnArguments) {
    // The dialer neither reports the options nor reads or writes its
    // configuration; the label program asks for no mode letter.
    const std::vector<std::string> commands[] = {
        {e2e::program_path("norvdial"), "-B805-555-0133", "--help", "-Q"},
        {e2e::program_path("norvdial"), "-h714-555-0190", "--version"},
        {e2e::program_path("peltar"), "--help"},
        {e2e::program_path("peltar"), "x", "--version"},
    };
    for (const auto& command : commands) {
        TempDir dir;
        int status = -1;
        std::string out = run_detached(dir.str(), command, &status);
        EXPECT_EQ(status, 0) << command[1];
        EXPECT_EQ(out.find("Argument Error"), std::string::npos) << out;
        EXPECT_TRUE(folder_is_empty(dir.path)) << command[1];
    }
}

// Installed with a prefix, and staged with DESTDIR under another prefix, the
// label program started from an empty folder shows help on F1 from the
// library installed in share/peltar, and leaves the folder empty.
TEST(LinuxConventionsE2E, AnInstalledPeltarFindsItsHelpLibraryFromAnEmptyFolder) {
    struct Layout {
        std::string prefix;
        bool staged;
    };
    TempDir root;
    const Layout layouts[] = {{root.str() + "/usr", false}, {"/opt/peltar-test", true}};
    for (const Layout& layout : layouts) {
        std::vector<std::string> install = {"cmake", "--install", OFFICE_BINARY_DIR, "--prefix",
                                            layout.prefix};
        std::string installed = layout.prefix;
        if (layout.staged) {
            std::string stage = root.str() + "/stage";
            install.insert(install.begin(), {"env", "DESTDIR=" + stage});
            installed = stage + layout.prefix;
        }
        int status = -1;
        e2e::run_program(install, &status);
        ASSERT_EQ(status, 0) << layout.prefix;
        ASSERT_TRUE(std::filesystem::exists(installed + "/share/peltar/NORVENLB.HLP"));
        ASSERT_FALSE(std::filesystem::exists(installed + "/bin/NORVENLB.HLP"));
        for (const char* page : {"peltar.1", "norvdial.1", "helplib.1"})
            EXPECT_TRUE(std::filesystem::exists(installed + "/share/man/man1/" + page + ".gz"))
                << page;

        TempDir empty;
        TmuxSession t({installed + "/bin/peltar", "L"}, empty.str());
        ASSERT_TRUE(t.wait_for("Main Menu")) << t.screen();
        t.keys({"F1"});
        EXPECT_TRUE(t.wait_for("MAINLABL")) << t.screen();
        t.keys({"Escape"});
        ASSERT_TRUE(t.wait_until_gone("MAINLABL")) << t.screen();
        EXPECT_EQ(e2e::quit_peltar(t), 0);
        EXPECT_TRUE(folder_is_empty(empty.path)) << layout.prefix;
    }
}
