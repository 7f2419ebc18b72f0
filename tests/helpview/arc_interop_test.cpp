// Libraries exchanged with the standard ARC tools both ways: archives made by
// arc are read byte for byte, and libraries made by helplib pass nomarch's
// and arc's own tests and extract identically.
#include "helpview/library_scan.hpp"
#include "helpview/unpack.hpp"
#include "tool_fixture.hpp"

#include <map>
#include <set>

namespace {

using namespace helpview_test;
using namespace helpview;

// Runs helplib, the library reader and the arc and nomarch programs on one shared set of inputs
// and compares what each makes of the other's files. The fixture writes the inputs to a private
// folder, and file_list puts their names on the command lines. read_library takes an archive
// through the scan and unpack code inside the test process, while helplib is run as a program and
// judged by its exit status. The keys of inputs serve both as file names and as the names looked
// up afterwards.
struct Member {
    int method;
    UnpackStatus status;
    std::string data;
};

std::map<std::string, Member> read_library(const fs::path& path) {
    std::string image = read_file(path);
    MemorySource source(image.data(), image.size());
    ByteReader reader(source);
    LibraryScan scan;
    scan.reader = &reader;
    begin_library(scan);
    std::map<std::string, Member> members;
    MemberHeader h;
    ScanNotes notes;
    // Header and data are read from the same reader, so unpacking a member is what brings the scan
    // to the next header. Leaving out unpack_member would need a skip of packed_size bytes
    // instead.
    while (read_member_header(scan, &h, &notes)) {
        MemorySink sink;
        UnpackResult r = unpack_member(reader, sink, h, scan.member_method, "");
        members[h.name] = {scan.member_method, r.status, sink.bytes};
    }
    EXPECT_FALSE(notes.bad_entry || notes.bad_header || notes.unreadable);
    return members;
}

struct ArcInterop : TempDirTest {
    std::map<std::string, std::string> inputs;
    void SetUp() override {
        TempDirTest::SetUp();
        // The check comes after the base SetUp because run_in needs dir to exist. If either tool
        // is missing, the && chain fails and the test body is skipped before an input is written.
        if (run_in(dir, "command -v arc && command -v nomarch").status != 0)
            GTEST_SKIP() << "arc and nomarch are not installed";
        // Each input is shaped to favour a different way of packing. marker.bin is 303 bytes,
        // nearly all 0x90, the byte that introduces a run in packed data, so it must survive as
        // plain data. empty.txt covers a member of length zero.
        inputs = {{"random.bin", random_bytes(3000, 1)},
                  {"runs.bin", long_runs(2)},
                  {"skewed.txt", skewed_letters(5000, 3)},
                  {"prose.txt", prose(30000, 4)},
                  {"marker.bin", std::string(300, '\x90') + "x\x90y"},
                  {"empty.txt", ""}};
        for (const auto& [name, contents] : inputs)
            write_file(dir / name, contents);
    }
    // Names come out in the map's sorted order, each with a space before it, so the result can be
    // appended straight to a command.
    std::string file_list() const {
        std::string s;
        for (const auto& entry : inputs)
            s += " " + entry.first;
        return s;
    }
};

TEST_F(ArcInterop, ArchivesMadeByArcAreReadByteForByte) {
    ASSERT_EQ(run_in(dir, "arc a made.arc" + file_list()).status, 0);
    std::map<std::string, Member> members = read_library(dir / "made.arc");
    std::set<int> methods;
    for (const auto& [name, contents] : inputs) {
        auto it = members.find(name);
        ASSERT_NE(it, members.end()) << name;
        EXPECT_EQ(it->second.status, UnpackStatus::ok) << name;
        EXPECT_EQ(it->second.data, contents) << name;
        methods.insert(it->second.method);
    }
    // Matching contents alone would not show which decoders ran. These counts fail if the inputs
    // stop leading arc to one of the four methods, which would leave that decoder untested here.
    EXPECT_EQ(methods.count(method_stored), 1u);
    EXPECT_EQ(methods.count(method_packed), 1u);
    EXPECT_EQ(methods.count(method_squeezed), 1u);
    EXPECT_EQ(methods.count(method_crunched), 1u);
}

TEST_F(ArcInterop, LibrariesMadeByHelplibPassTheStandardTools) {
    for (const char* method : {"store", "pack", "squeeze", "crunch", "best"}) {
        SCOPED_TRACE(method);
        std::string lib = std::string(method) + ".arc";
        ASSERT_EQ(
            run_in(dir, helplib_path() + " build " + lib + " --method " + method + file_list())
                .status,
            0);
        EXPECT_EQ(run_in(dir, "nomarch -t " + lib).status, 0);
        for (const auto& [name, contents] : inputs) {
            // helplib stores upper-case names, so the lower-case input name is raised before
            // nomarch is asked for it. The cast to unsigned char is needed because toupper is
            // undefined for negative values.
            std::string member = name;
            for (char& c : member)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The member is printed to standard output and compared as raw bytes; run_in drops the
            // error stream here, so messages cannot mix with the contents.
            EXPECT_EQ(run_in(dir, "nomarch -pU " + lib + " " + member).output, contents) << name;
        }
        // arc's own squeezed-member reader loses the last byte of some
        // members (its own as well), so it judges only the other methods.
        if (std::string(method) != "squeeze") {
            ToolRun t = run_in(dir, "arc t " + lib, true);
            EXPECT_EQ(t.status, 0) << t.output;
        }
    }
}

// The key is given as Secret, SECRET and secret in turn, so the test also holds that its letter
// case makes no difference. Without a key the members decode wrongly, which counts as damage (1)
// and not as a usage error (2).
TEST_F(ArcInterop, KeyedLibraryPassesArcsTestWithTheSameKey) {
    ASSERT_EQ(
        run_in(dir, helplib_path() + " build keyed.arc --method crunch --key Secret" + file_list())
            .status,
        0);
    ToolRun t = run_in(dir, "arc tgSECRET keyed.arc", true);
    EXPECT_EQ(t.status, 0) << t.output;
    EXPECT_EQ(run_in(dir, helplib_path() + " test keyed.arc --key secret").status, 0);
    EXPECT_EQ(run_in(dir, helplib_path() + " test keyed.arc").status, 1);
}

TEST_F(ArcInterop, DamageFoundByNomarchIsFoundByHelplib) {
    ASSERT_EQ(run_in(dir, helplib_path() + " build lib.arc --method crunch" + file_list()).status,
              0);
    std::string image = read_file(dir / "lib.arc");
    // XOR with a nonzero value is certain to change the byte. prose.txt outweighs the other inputs
    // together even when crunched, so the middle of the file falls in its data and not in a
    // header.
    image[image.size() / 2] ^= 0x55;
    write_file(dir / "lib.arc", image);
    EXPECT_NE(run_in(dir, "nomarch -t lib.arc").status, 0);
    ToolRun t = run_in(dir, helplib_path() + " test lib.arc");
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.output.find(':'), std::string::npos) << "the damaged member is named";
}

} // namespace
