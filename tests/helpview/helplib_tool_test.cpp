// The helplib tool as a user runs it: building with and without a preamble,
// listing, testing, extracting by pattern, and refusing what is unsafe.
#include "helpview/pack_member.hpp"
#include "tool_fixture.hpp"
#include "unpack_fixture.hpp"

namespace {

using namespace helpview_test;

// Runs helplib as a separate process in a private folder and judges it by exit status, output and
// the files it leaves behind. The tests hold to one scheme: 0 for success, 1 for trouble with the
// members such as damage, a refused name or a pattern without a match, and 2 for bad usage, files
// that cannot be used or lack of memory. Libraries come from helplib's own build, sometimes with
// bytes changed afterwards, or are put together in memory with write_member and write_library_end
// when build would not make them.
struct HelplibTool : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        if (!fs::exists(helplib_path()))
            GTEST_SKIP() << "helplib is not built";
        write_file(dir / "mainlabl", "Main menu\nChoose an item.\n");
        write_file(dir / "setupe", "Setup\nEnvelope margins.\n");
        // The four-letter extension is deliberate: it shows how a name too long for DOS is
        // shortened.
        write_file(dir / "notes.text", prose(2000, 9));
    }
    // args becomes part of a shell line, so quoting and wildcards are handled by the shell first,
    // against the files in dir. Error output is dropped unless with_errors is set, so by default a
    // test sees standard output alone.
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
    // The fixed part is 14 + 178 + 2 = 194 bytes. The remainder matches only if build without
    // --method packs as PackChoice::best does, so a new default there must be followed here.
    EXPECT_EQ(image.size(), 14 + 2 * (2 + 87) + a.data.size() + b.data.size() + 2);
    ToolRun list = helplib("list LIB.HLP");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("MAINLABL"), std::string::npos);
    EXPECT_NE(list.output.find("SETUPE"), std::string::npos);
    EXPECT_EQ(helplib("test LIB.HLP").status, 0);
}

TEST_F(HelplibTool, StandardHeadersBehindAPreambleAreReadOnRequest) {
    ASSERT_EQ(helplib("build plain.arc mainlabl setupe").status, 0);
    // build writes extended headers whenever it is given a preamble, so text followed by 27-byte
    // headers has to be glued together by hand.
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
    // The extension keeps three letters, so notes.text is listed as NOTES.TEX.
    EXPECT_NE(list.output.find("NOTES.TEX"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("MAINLABL"), std::string::npos);
}

TEST_F(HelplibTool, ExtractWritesTheMatchingMembers) {
    ASSERT_EQ(helplib("build lib.arc mainlabl setupe notes.text").status, 0);
    fs::create_directory(dir / "out");
    ASSERT_EQ(helplib("extract lib.arc main* set??? -d out").status, 0);
    EXPECT_EQ(read_file(dir / "out" / "MAINLABL"), read_file(dir / "mainlabl"));
    EXPECT_EQ(read_file(dir / "out" / "SETUPE"), read_file(dir / "setupe"));
    // notes.text fits neither name asked for, so its absence shows that extract leaves out what
    // was not requested.
    EXPECT_FALSE(fs::exists(dir / "out" / "NOTES.TEX"));
    // With no pattern all members are extracted. MAINLABL and SETUPE are already in the folder
    // from the first run, so status 0 also shows that ordinary files there may be replaced.
    ASSERT_EQ(helplib("extract lib.arc -d out").status, 0);
    EXPECT_EQ(read_file(dir / "out" / "NOTES.TEX"), read_file(dir / "notes.text"));
    // a pattern that matches nothing is said so; the others are still written
    fs::remove(dir / "out" / "SETUPE");
    // SETUPE was removed just before, so finding it again proves this run wrote it. The second
    // name is misspelt on purpose, and it alone turns the status into 1.
    ToolRun run = helplib("extract lib.arc setupe mianlabl -d out", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("no member matches mianlabl"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "SETUPE"));
}

TEST_F(HelplibTool, ExtractRefusesNamesThatLeaveTheFolder) {
    MemorySink lib;
    // GOOD comes last, so it is extracted only if the four refusals before it do not stop the run.
    // Each member holds the single byte x, stored, with a matching CRC, which leaves the name as
    // the sole reason to refuse one.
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
    // The escape at the front and the bell at the end each turn into a question mark, while the
    // printable bytes between them stay.
    EXPECT_NE(run.output.find("?]0;X?"), std::string::npos) << "control bytes are not echoed";
    EXPECT_EQ(run.output.find('\x1B'), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "EVIL"));
    EXPECT_TRUE(fs::exists(dir / "out" / "GOOD"));
    // Counting the entries catches a refused member written under some altered name, which the
    // checks for particular files would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}

TEST_F(HelplibTool, ExtractNeverWritesThroughALinkInTheFolder) {
    ASSERT_EQ(helplib("build lib.arc mainlabl setupe").status, 0);
    fs::create_directory(dir / "out");
    write_file(dir / "outside", "keep me");
    // A link with a member's name, to a file outside the folder and to none.
    fs::create_symlink(dir / "outside", dir / "out" / "MAINLABL");
    // The dangling link needs its own case: a test for existence follows links and would report no
    // file there, yet opening the name for writing would create the target outside the folder.
    fs::create_symlink(dir / "made-outside", dir / "out" / "SETUPE");
    ToolRun run = helplib("extract lib.arc -d out", true);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("out/MAINLABL: it is a symbolic link, not a file"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(read_file(dir / "outside"), "keep me");
    EXPECT_FALSE(fs::exists(dir / "made-outside"));
    // The link must also not be replaced by a regular file, so it is checked as well as its
    // target.
    EXPECT_TRUE(fs::is_symlink(dir / "out" / "MAINLABL"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
}

TEST_F(HelplibTool, TestNamesEachDamagedMember) {
    ASSERT_EQ(helplib("build lib.arc --method store mainlabl setupe").status, 0);
    std::string image = read_file(dir / "lib.arc");
    // Marker and method take 2 bytes and a standard header 27, so the data starts at offset 29 and
    // offset 32 is its fourth byte: the n of Main becomes o. This depends on --method store, which
    // leaves the text as it is in the file.
    image[2 + 27 + 3] ^= 1; // inside MAINLABL's data
    write_file(dir / "lib.arc", image);
    ToolRun run = helplib("test lib.arc");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("MAINLABL"), std::string::npos);
    // The header is untouched, so its size still leads to the next member, and a sound member is
    // not mentioned at all.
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
    // Needed by the last case: without this file the build would fail for a missing input and not
    // for the repeated name. The two files differ in letter case, but both give the member name
    // MAINLABL.
    write_file(dir / "MAINLABL", "other");
    for (const char* args : cases) {
        ToolRun run = helplib(args, true);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_FALSE(run.output.empty()) << args;
    }
    // None of the failing builds may leave a library behind, not even a partial one.
    EXPECT_FALSE(fs::exists(dir / "lib.arc"));
}

TEST_F(HelplibTool, HelpIsAskedForOnTheStandardOutput) {
    for (const char* args : {"--help", "-h", "help"}) {
        // Error output is discarded in this call, so finding the text proves that requested help
        // goes to standard output.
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
        // The file ends exactly where a member ends, so nothing was passed over, and the loss must
        // not be reported as garbage as well.
        EXPECT_EQ(run.output.find("bytes skipped"), std::string::npos) << run.output;
    }
}

TEST_F(HelplibTool, PreambleWithAMarkerIsRefused) {
    // 0x1A is the byte that starts a member entry, so one inside the preamble could be taken by a
    // reader for the first member.
    write_file(dir / "preamble", "text\x1Amore");
    EXPECT_EQ(helplib("build lib.hlp --preamble preamble mainlabl").status, 2);
}

} // namespace

namespace {

// A library of one member whose few stored bytes decode far past its declared
// length: runs of 255 zeros, CRC 0 like the zeros themselves.
std::string overrunning_library() {
    std::string runs;
    // Each group is 3 bytes and decodes to 255 zeros, so 12,000 stored bytes grow to 1,020,000
    // against a declared 100.
    for (int i = 0; i < 4000; ++i)
        runs += bytes({0x00, 0x90, 0xFF});
    MemorySink lib;
    // The header is made for an empty text to get CRC 0. That also sets the unpacked length to 0,
    // so the length of 100 has to be filled in afterwards. With the CRC agreeing, the length is
    // what gives the member away.
    MemberHeader h = header_for("ZEROS", "", runs.size());
    h.unpacked_length = 100;
    write_member(lib, h, PackedMember{method_packed, runs}, false);
    write_library_end(lib);
    return lib.bytes;
}

TEST_F(HelplibTool, AMemberDecodingPastItsLengthFailsAndIsNotExtracted) {
    write_file(dir / "zeros.arc", overrunning_library());
    ToolRun run = helplib("test zeros.arc");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ZEROS: damaged data"), std::string::npos) << run.output;
    // An existing file is never replaced by a member that failed its check.
    fs::create_directory(dir / "out");
    write_file(dir / "out" / "ZEROS", "kept");
    EXPECT_EQ(helplib("extract zeros.arc -d out").status, 1);
    EXPECT_EQ(read_file(dir / "out" / "ZEROS"), "kept");
    // One entry means that the failed extraction left no temporary file beside ZEROS.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);

    ASSERT_EQ(helplib("build lib.arc --method store mainlabl").status, 0);
    std::string image = read_file(dir / "lib.arc");
    // Here the length is right and the mismatch shows only once the whole member is decoded, so
    // the old file must still be untouched at that point.
    image[2 + 27 + 3] ^= 1; // a CRC error
    write_file(dir / "lib.arc", image);
    write_file(dir / "out" / "MAINLABL", "kept too");
    EXPECT_EQ(helplib("extract lib.arc -d out").status, 1);
    EXPECT_EQ(read_file(dir / "out" / "MAINLABL"), "kept too");
}

TEST_F(HelplibTool, RefusesWhatIsNotAFileOrAPipe) {
    // Opening a pipe that nobody writes to would block, and /dev/zero never ends. run_in has no
    // time limit, so a helplib that tried to read them would hang the test, not fail it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    const char* cases[] = {
        "list fifo",
        "test /dev/zero",
        "list folder",
        "test folder",
        "build lib.arc fifo",
        "build lib.arc /dev/zero",
        "build lib.arc folder",
        "build lib.arc --preamble /dev/zero mainlabl",
    };
    for (const char* args : cases) {
        ToolRun run = helplib(args, true);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.output.find("helplib: cannot read"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(fs::exists(dir / "lib.arc"));
    // A pipe that something writes into is read like a file.
    ASSERT_EQ(helplib("build lib.arc mainlabl setupe").status, 0);
    // The shell reports the status of the last command in a pipeline, which is helplib's. A pipe
    // cannot be rewound, so this also shows that reading works going forward alone.
    ToolRun piped = run_in(dir, "cat lib.arc | " + helplib_path() + " list /dev/stdin");
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.output.find("SETUPE"), std::string::npos);
    EXPECT_EQ(run_in(dir, "cat lib.arc | " + helplib_path() + " test /dev/stdin").status, 0);
}

TEST_F(HelplibTool, RunningOutOfMemoryIsAMessage) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "the sanitizers map their shadow memory past any ulimit -v";
#endif
#endif
    // 64 << 20 is 67,108,864 bytes. The build without a limit shows that the same input succeeds,
    // so the second failure can be put down to memory.
    write_file(dir / "big", std::string(64 << 20, 'x'));
    ToolRun run = helplib("build lib.arc --method store big", true);
    // The limit is in units of 1024 bytes, about 195 MiB of address space, and binds only the
    // shell started here and its children. The test relies on build needing more than that for a
    // 64 MiB input; if build comes to use less memory, the limit must come down too.
    ToolRun limited = run_in(
        dir, "ulimit -v 200000; " + helplib_path() + " build lib.arc --method store big", true);
    EXPECT_EQ(run.status, 0) << "the input itself is sound";
    EXPECT_EQ(limited.status, 2);
    EXPECT_NE(limited.output.find("helplib: out of memory"), std::string::npos) << limited.output;
}

TEST_F(HelplibTool, ControlBytesInNamesAreNeverEchoedNorBuilt) {
    MemorySink lib;
    // The name is split into two literals because the digit 2 would otherwise be read as part of
    // the hex escape. 0x9B is a control byte above 0x7F, so a filter for bytes below 0x20 would
    // let it through.
    write_member(lib,
                 header_for("A\x9B"
                            "2J",
                            "x", 1),
                 PackedMember{method_stored, "x"}, false);
    write_library_end(lib);
    write_file(dir / "c1.arc", lib.bytes);
    ToolRun run = helplib("list c1.arc");
    EXPECT_NE(run.output.find("A?2J"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x9B'), std::string::npos);
    // build makes no name that extract would refuse
    write_file(dir / "b\x85x", "text");
    write_file(dir / "t\x1b[x", "text");
    for (const char* name : {"b\x85x", "t\x1b[x"}) {
        // Both files exist, so status 2 comes from the name and not from a missing input. The
        // single quotes keep the shell from treating the bracket as a pattern.
        ToolRun built = helplib(std::string("build lib.arc '") + name + "'", true);
        EXPECT_EQ(built.status, 2) << built.output;
        EXPECT_EQ(built.output.find('\x1b'), std::string::npos);
    }
}

} // namespace
