// The helplib tool as a user runs it: building with and without a preamble,
// listing, testing, extracting by pattern, and refusing what is unsafe.
#include "helpview/pack_member.hpp"
#include "tool_fixture.hpp"
#include "unpack_fixture.hpp"

namespace {

using namespace helpview_test;

struct HelplibTool : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        if (!fs::exists(helplib_path()))
            GTEST_SKIP() << "helplib is not built";
        write_file(dir / "mainlabl", "Main menu\nChoose an item.\n");
        write_file(dir / "setupe", "Setup\nEnvelope margins.\n");
        write_file(dir / "notes.text", prose(2000, 9));
    }
    ToolRun helplib(const std::string& args, bool with_errors = false) {
        return run_in(dir, helplib_path() + " " + args, with_errors);
    }
};

TEST_F(HelplibTool, PreambleLibraryUsesExtendedHeadersAndKeepsItsPreamble) {
    write_file(dir / "preamble", "Help library\r\n");
    ASSERT_EQ(helplib("build LIB.HLP --preamble preamble mainlabl setupe").status, 0);
    std::string image = read_file(dir / "LIB.HLP");
    ASSERT_EQ(image.substr(0, 14), "Help library\r\n");
    EXPECT_EQ(image[14], '\x1A');
    // two members of 2 + 87 header bytes and their data, then the end mark
    PackedMember a = pack_member("Main menu\nChoose an item.\n", PackChoice::best);
    PackedMember b = pack_member("Setup\nEnvelope margins.\n", PackChoice::best);
    EXPECT_EQ(image.size(), 14 + 2 * (2 + 87) + a.data.size() + b.data.size() + 2);
    ToolRun list = helplib("list LIB.HLP");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("MAINLABL"), std::string::npos);
    EXPECT_NE(list.output.find("SETUPE"), std::string::npos);
    EXPECT_EQ(helplib("test LIB.HLP").status, 0);
}

TEST_F(HelplibTool, StandardHeadersBehindAPreambleAreReadOnRequest) {
    ASSERT_EQ(helplib("build plain.arc mainlabl setupe").status, 0);
    write_file(dir / "lib.hlp", "Preamble\r\n" + read_file(dir / "plain.arc"));
    ToolRun listed = helplib("list lib.hlp --standard-headers");
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.output.find("SETUPE"), std::string::npos);
    EXPECT_EQ(helplib("test lib.hlp --standard-headers").status, 0);
    EXPECT_EQ(helplib("test lib.hlp").status, 1) << "read as 87-byte headers it is damaged";
}

TEST_F(HelplibTool, MemberNamesAreUpperCaseDosNames) {
    ASSERT_EQ(helplib("build lib.arc notes.text mainlabl").status, 0);
    ToolRun list = helplib("list lib.arc");
    EXPECT_NE(list.output.find("NOTES.TEX"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("MAINLABL"), std::string::npos);
}

TEST_F(HelplibTool, ExtractWritesTheMatchingMembers) {
    ASSERT_EQ(helplib("build lib.arc mainlabl setupe notes.text").status, 0);
    fs::create_directory(dir / "out");
    ASSERT_EQ(helplib("extract lib.arc main* set??? -d out").status, 0);
    EXPECT_EQ(read_file(dir / "out" / "MAINLABL"), read_file(dir / "mainlabl"));
    EXPECT_EQ(read_file(dir / "out" / "SETUPE"), read_file(dir / "setupe"));
    EXPECT_FALSE(fs::exists(dir / "out" / "NOTES.TEX"));
    ASSERT_EQ(helplib("extract lib.arc -d out").status, 0);
    EXPECT_EQ(read_file(dir / "out" / "NOTES.TEX"), read_file(dir / "notes.text"));
    // a pattern that matches nothing is said so; the others are still written
    fs::remove(dir / "out" / "SETUPE");
    ToolRun run = helplib("extract lib.arc setupe mianlabl -d out", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no member matches mianlabl"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "SETUPE"));
}

TEST_F(HelplibTool, ExtractRefusesNamesThatLeaveTheFolder) {
    MemorySink lib;
    for (const char* name : {"../EVIL", "..", "A/B", "\x1B]0;X\a", "GOOD"}) {
        PackedMember m{method_stored, "x"};
        write_member(lib, header_for(name, "x", 1), m, false);
    }
    write_library_end(lib);
    write_file(dir / "bad.arc", lib.bytes);
    fs::create_directory(dir / "out");
    ToolRun run = helplib("extract bad.arc -d out", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("../EVIL"), std::string::npos);
    EXPECT_NE(run.output.find("?]0;X?"), std::string::npos) << "control bytes are not echoed";
    EXPECT_EQ(run.output.find('\x1B'), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "EVIL"));
    EXPECT_TRUE(fs::exists(dir / "out" / "GOOD"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}

TEST_F(HelplibTool, TestNamesEachDamagedMember) {
    ASSERT_EQ(helplib("build lib.arc --method store mainlabl setupe").status, 0);
    std::string image = read_file(dir / "lib.arc");
    image[2 + 27 + 3] ^= 1; // inside MAINLABL's data
    write_file(dir / "lib.arc", image);
    ToolRun run = helplib("test lib.arc");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("MAINLABL"), std::string::npos);
    EXPECT_EQ(run.output.find("SETUPE"), std::string::npos);
}

TEST_F(HelplibTool, UsageAndFileErrorsExitWithTwo) {
    const char* cases[] = {
        "",
        "frobnicate lib.arc",
        "build lib.arc",
        "build lib.arc --method zip mainlabl",
        "build lib.arc missing-file",
        "build lib.arc --preamble missing mainlabl",
        "list missing.arc",
        "extract missing.arc",
        "build lib.arc mainlabl MAINLABL", // the same member name twice
    };
    write_file(dir / "MAINLABL", "other");
    for (const char* args : cases) {
        ToolRun run = helplib(args, true);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_FALSE(run.output.empty()) << args;
    }
    EXPECT_FALSE(fs::exists(dir / "lib.arc"));
}

TEST_F(HelplibTool, HelpIsAskedForOnTheStandardOutput) {
    for (const char* args : {"--help", "-h", "help"}) {
        ToolRun run = helplib(args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_NE(run.output.find("usage: helplib build"), std::string::npos) << args;
        EXPECT_NE(run.output.find("exit status"), std::string::npos) << args;
    }
    EXPECT_EQ(helplib("list missing.arc").output, "") << "no listing of a library never read";
}

TEST_F(HelplibTool, CutOffLibraryIsReportedAsCutOff) {
    ASSERT_EQ(helplib("build lib.arc --method store mainlabl setupe").status, 0);
    std::string image = read_file(dir / "lib.arc");
    write_file(dir / "cut.arc", image.substr(0, image.size() - 2)); // no end marker
    for (const char* command : {"list", "test"}) {
        ToolRun run = helplib(std::string(command) + " cut.arc", true);
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.output.find("cut.arc is cut off"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("bytes skipped"), std::string::npos) << run.output;
    }
}

TEST_F(HelplibTool, PreambleWithAMarkerIsRefused) {
    write_file(dir / "preamble", "text\x1Amore");
    EXPECT_EQ(helplib("build lib.hlp --preamble preamble mainlabl").status, 2);
}

} // namespace
