/*
 * Checks the layer that gives DOS file names, text mode and printer destinations over Linux files.
 * Each test works in a temporary folder of its own that is also the current directory, so relative
 * DOS names land there. Files are prepared and read back with plain byte helpers, and only the
 * step under test goes through the dos functions, which keeps a translation fault from hiding
 * itself. Names pass through dos_resolve's matching first, so many tests create a file in one
 * spelling and open it in another.
 */
#include "dos/dos_file.hpp"
#include "support/files.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class DosFiles : public ::testing::Test {
  protected:
    fs::path dir;
    // Where the process was before the test; TearDown has to return there.
    fs::path old_cwd;

    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a modifiable
    // string. The old directory is noted before the change to the new one.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dosfile-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        old_cwd = fs::current_path();
        fs::current_path(dir);
    }
    // Leaves the folder before deleting it, since the next SetUp asks for the current directory
    // and that must still exist.
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(dir);
    }
    static void write(const fs::path& p, const std::string& bytes) {
        testing_support::write_file(p, bytes);
    }
    static std::string slurp(const fs::path& p) { return testing_support::read_file(p); }
    // Reads character by character until get() turns negative, so the result is the text as
    // translated, not the raw bytes.
    static std::string read_all(dos::DosFile& f) {
        std::string text;
        for (int c; (c = f.get()) >= 0;)
            text += static_cast<char>(c);
        return text;
    }
};

TEST_F(DosFiles, ShouldFindAnUpperCasedNameInAnySpelling) {
    fs::create_directory("Labels");
    write("Labels/data file.txt", "x");
    // The drive letter is dropped, backslashes become slashes, and each part takes the spelling
    // found on disk: LABELS becomes Labels.
    EXPECT_EQ(dos::dos_resolve("A:LABELS\\DATA FILE.TXT"), "Labels/data file.txt");
    EXPECT_TRUE(dos::dos_exists("c:labels\\DATA FILE.TXT"));
    EXPECT_FALSE(dos::dos_exists("LABELS\\OTHER.TXT"));
    // A new file takes the name as the program spells it.
    EXPECT_EQ(dos::dos_resolve("LABELS\\NEW.TXT"), "Labels/NEW.TXT");
    // With no such folder there is nothing to match, so only the separators change.
    EXPECT_EQ(dos::dos_resolve("MISSING\\NEW.TXT"), "MISSING/NEW.TXT");
}

// Names are code page 437 inside, as typed letters arrive; on Linux their
// letters are UTF-8, like the names the user's other programs write.
TEST_F(DosFiles, ShouldSpellCodePage437LettersOfANameInUtf8) {
    write("\xC3\xA9tiquettes.pdf", "x");
    EXPECT_EQ(dos::dos_resolve("\x82TIQUETTES.PDF"), "\xC3\xA9tiquettes.pdf");
    EXPECT_TRUE(dos::dos_exists("\x82TIQUETTES.PDF"));
    // Nothing here exists, so this shows conversion alone: 0x81, 0x9A and 0xE1 become the UTF-8
    // for u umlaut, U umlaut and sharp s, case kept. The literals are split because a C or E right
    // after a hex escape would be read as part of it.
    EXPECT_EQ(dos::dos_resolve("K\x81"
                               "CHE\\GR\x9A\xE1"
                               "E.PRN"),
              "K\xC3\xBC"
              "CHE/GR\xC3\x9C\xC3\x9F"
              "E.PRN");
    dos::DosFile out = dos::dos_open("M\x94WE.PRN", dos::OpenMode::write, dos::Translation::text);
    ASSERT_TRUE(out.is_open());
    out.close();
    EXPECT_TRUE(fs::exists("M\xC3\xB6WE.PRN"));
    // A path the system gave (the program's own folder) is UTF-8 already.
    fs::create_directory("pr\xC3\xB6g");
    write("pr\xC3\xB6g/NORVENLB.HLP", "x");
    std::string folder = (dir / "pr\xC3\xB6g").string();
    EXPECT_TRUE(dos::dos_exists((folder + "/NORVENLB.HLP").c_str()));
    // A relative name that already holds UTF-8 is matched as such, not converted a second time.
    EXPECT_EQ(dos::dos_resolve("PR\xC3\xB6G\\NORVENLB.HLP"), "pr\xC3\xB6g/NORVENLB.HLP");
}

TEST_F(DosFiles, ShouldReadTextModeAsDosDid) {
    // Covers a CR LF pair, a lone CR, a lone LF and Ctrl-Z: the pair becomes one LF, the lone ones
    // stay, and Ctrl-Z ends the text. The literal is split so that the a of "after" does not join
    // the hex escape.
    write("t.txt", std::string("one\r\ntwo\rthree\nfour\x1A"
                               "after"));
    dos::DosFile f = dos::dos_open("T.TXT", dos::OpenMode::read, dos::Translation::text);
    ASSERT_TRUE(f.is_open());
    EXPECT_EQ(read_all(f), "one\ntwo\rthree\nfour");
    // The end is lasting: another read does not step past the Ctrl-Z.
    EXPECT_EQ(f.get(), -1);
}

TEST_F(DosFiles, ShouldKeepRawOffsetsAcrossLineEnds) {
    write("t.txt", "ab\r\ncd\r\n");
    dos::DosFile f = dos::dos_open("t.txt", dos::OpenMode::read, dos::Translation::text);
    EXPECT_EQ(f.get(), 'a');
    EXPECT_EQ(f.get(), 'b');
    EXPECT_EQ(f.get(), '\n');
    // Three characters were handed out but four bytes used, as CR LF counts as two; tell and seek
    // work in raw bytes.
    EXPECT_EQ(f.tell(), 4);
    EXPECT_EQ(f.seek(1), 0);
    EXPECT_EQ(f.get(), 'b');
}

TEST_F(DosFiles, ShouldJoinACarriageReturnSplitFromItsLineFeedByTheBuffer) {
    // Puts the CR at offset 65535 and the LF at 65536, on either side of a 64 KB boundary. The
    // pair must still come out as one LF, so 65538 bytes read as 65537 characters.
    std::string bytes(65535, 'x');
    bytes += "\r\nz";
    write("big.txt", bytes);
    dos::DosFile f = dos::dos_open("big.txt", dos::OpenMode::read, dos::Translation::text);
    std::string text = read_all(f);
    EXPECT_EQ(text.size(), 65537u);
    EXPECT_EQ(text.substr(65535), "\nz");
}

TEST_F(DosFiles, ShouldFindTheStartOfEachLineScanningBack) {
    // Lines longer than half the buffer make the scan read from behind.
    std::string big(40000, 'b');
    std::string bytes = "one\r\n\n" + big + "\r\n" + big + big + "\nlast";
    write("t.txt", bytes);
    dos::DosFile f = dos::dos_open("t.txt", dos::OpenMode::read, dos::Translation::text);
    // Line starts as raw offsets: "one" CR LF takes 0 to 4 and the empty line is at 5, so the
    // third line starts at 6, the fourth at 40008 and the fifth at 120009.
    const long third = 6, fourth = third + 40002, fifth = fourth + 80001;
    // An offset on a line's own LF belongs to that line (fifth - 1 gives fourth), and an offset
    // already at a start gives itself (third gives third).
    struct Case {
        long offset, start;
    } cases[] = {
        {static_cast<long>(bytes.size()), fifth},
        {fifth - 1, fourth},
        {fourth - 1, third},
        {third, third},
        {third - 1, 5},
        {4, 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.line_start_before(c.offset), c.start) << c.offset;
        // The scan also leaves the file positioned at the start it found, ready to read the line.
        EXPECT_EQ(f.tell(), c.start);
        EXPECT_EQ(f.get(), static_cast<unsigned char>(bytes[static_cast<std::size_t>(c.start)]));
    }
}

TEST_F(DosFiles, ShouldHandOutRawBlocksUpToACtrlZInTextMode) {
    std::string bytes = std::string(70000, 'a') + "\r\nb\x1A" + "after";
    write("t.txt", bytes);
    for (auto translation : {dos::Translation::text, dos::Translation::raw}) {
        dos::DosFile f = dos::dos_open("t.txt", dos::OpenMode::read, translation);
        std::string seen;
        // An empty block marks the end, in both modes.
        for (auto block = f.read_block(); !block.empty(); block = f.read_block())
            seen.append(block.begin(), block.end());
        // Blocks keep their CR LF even in text mode; only the Ctrl-Z at offset 70003 cuts them
        // short.
        EXPECT_EQ(seen, translation == dos::Translation::text ? bytes.substr(0, 70003) : bytes);
        EXPECT_EQ(f.get(), -1);
        // Seeking back works after the end was reached.
        EXPECT_EQ(f.seek(70000), 0); // reading goes on as text mode reads
        EXPECT_EQ(f.get(), translation == dos::Translation::text ? '\n' : '\r');
    }
}

TEST_F(DosFiles, ShouldWriteLineEndsAsCrLfInTextModeOnly) {
    {
        dos::DosFile f = dos::dos_open("OUT.TXT", dos::OpenMode::write, dos::Translation::text);
        ASSERT_EQ(f.puts("a\nb\n"), 0);
        EXPECT_EQ(f.close(), 0);
    }
    EXPECT_EQ(slurp("OUT.TXT"), "a\r\nb\r\n");
    {
        // The lower-case name must reach the existing OUT.TXT, and raw mode must leave the added
        // LF alone.
        dos::DosFile f = dos::dos_open("out.txt", dos::OpenMode::append, dos::Translation::raw);
        ASSERT_EQ(f.puts("c\n"), 0);
    } // closed by going out of scope
    EXPECT_EQ(slurp("OUT.TXT"), "a\r\nb\r\nc\n");
}

// Written in pieces of every size around the buffer's: each LF becomes CR
// LF wherever it falls, a buffer's end and a piece's end included.
TEST_F(DosFiles, ShouldWriteEveryByteAcrossTheBuffersEnds) {
    std::string text;
    // Line lengths run from 0 to 96 and repeat, so LFs fall at many different places relative to a
    // buffer's end.
    for (int i = 0; text.size() < 300000; ++i)
        text += std::string(static_cast<std::size_t>(i % 97), 'a' + i % 26) + '\n';
    text += "\n\nend";
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (std::size_t piece : {std::size_t{1}, std::size_t{61}, std::size_t{65535},
                              std::size_t{65536}, std::size_t{65537}, text.size()}) {
        for (auto translation : {dos::Translation::text, dos::Translation::raw}) {
            {
                // Opening for writing must empty the file: a text run leaves it longer than the
                // raw run that follows, and leftover bytes would show.
                dos::DosFile f = dos::dos_open("OUT.TXT", dos::OpenMode::write, translation);
                for (std::size_t at = 0; at < text.size(); at += piece)
                    ASSERT_EQ(f.write(text.data() + at, std::min(piece, text.size() - at)), 0);
                ASSERT_EQ(f.close(), 0);
            }
            bool as_text = translation == dos::Translation::text;
            // Compared inside EXPECT_TRUE, so a failure prints the piece size and mode instead of
            // 300000 characters.
            EXPECT_TRUE(slurp("OUT.TXT") == (as_text ? crlf : text))
                << "pieces of " << piece << (as_text ? ", text" : ", raw");
        }
    }
}

TEST_F(DosFiles, ShouldTreatDeviceNamesAsDevices) {
    // Case does not matter and a trailing colon is accepted, but the whole name must match: an
    // extension or an extra letter makes it a file.
    for (const char* name : {"LPT1", "lpt2:", "Prn", "NUL", "nul:"})
        EXPECT_TRUE(dos::dos_is_device(name)) << name;
    for (const char* name : {"LPT4", "PRN.TXT", "NULL"})
        EXPECT_FALSE(dos::dos_is_device(name)) << name;
    dos::DosFile null = dos::dos_open("NUL", dos::OpenMode::write, dos::Translation::text);
    EXPECT_TRUE(null.is_open());
    EXPECT_EQ(null.puts("discarded"), 0);
    EXPECT_EQ(null.close(), 0);
    EXPECT_FALSE(fs::exists("NUL"));
}

TEST_F(DosFiles, ShouldNotOpenWhatCannotBeHad) {
    fs::create_directory("folder");
    // Neither blocks: a FIFO without a writer, or without a reader.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // PIPE is matched to the existing pipe, so the FIFO itself is what gets refused.
    EXPECT_FALSE(dos::dos_open("PIPE", dos::OpenMode::read, dos::Translation::text).is_open());
    EXPECT_FALSE(dos::dos_open("PIPE", dos::OpenMode::write, dos::Translation::text).is_open());
    EXPECT_FALSE(dos::dos_open("/dev/zero", dos::OpenMode::read, dos::Translation::raw).is_open());
    EXPECT_TRUE(dos::dos_open("/dev/null", dos::OpenMode::write, dos::Translation::raw).is_open());
    EXPECT_FALSE(
        dos::dos_open("MISSING.TXT", dos::OpenMode::read, dos::Translation::text).is_open());
    EXPECT_FALSE(dos::dos_open("FOLDER", dos::OpenMode::read, dos::Translation::text).is_open());
    EXPECT_FALSE(dos::dos_open("", dos::OpenMode::write, dos::Translation::text).is_open());
    // Opening for writing creates a file but not the folder it should go in.
    EXPECT_FALSE(
        dos::dos_open("NODIR\\X.TXT", dos::OpenMode::write, dos::Translation::text).is_open());
}

TEST_F(DosFiles, ShouldReplaceAFileWholeOrNotAtAll) {
    write("Options.$y$", "old");
    EXPECT_EQ(dos::dos_replace_file("OPTIONS.$Y$", "new contents"), 0);
    EXPECT_EQ(slurp("Options.$y$"), "new contents");
    // Allows for a file system that ignores case, where both spellings are the same file.
    EXPECT_FALSE(fs::exists("OPTIONS.$Y$") && !fs::equivalent("OPTIONS.$Y$", "Options.$y$"));
    // A folder that cannot be written leaves the old file as it was and no
    // temporary file behind.
    fs::create_directory("locked");
    write("locked/keep.txt", "kept");
    // Without write permission names can still be looked up, but no new entry can be made in the
    // folder, so the replacement must fail.
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by permission bits, so the check would not hold there.
    if (geteuid() != 0) {
        EXPECT_EQ(dos::dos_replace_file("LOCKED\\KEEP.TXT", "lost"), -1);
        EXPECT_EQ(slurp("locked/keep.txt"), "kept");
    }
    // Given back so that TearDown can delete what is inside.
    fs::permissions("locked", fs::perms::owner_all);
    int entries = 0;
    // The iterator leaves out "." and "..", so a name counted here is a leftover hidden file.
    for (auto& e : fs::directory_iterator(dir))
        entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);
}

// A PDF destination is a job that wants a PDF document, bytes as they are;
// the file takes its new contents only when the job is closed, and a job
// given up, or with nothing in it, leaves the older file as it was.
TEST_F(DosFiles, ShouldPutAPdfInPlaceOnlyWhenItsJobIsClosed) {
    const struct {
        const char* what;
        std::string bytes;
        bool closed;
        std::string after;
    } cases[] = {
        {"closed", "%PDF-1.5\nnew\n", true, "%PDF-1.5\nnew\n"},
        {"given up", "%PDF-1.5\nhalf", false, "%PDF-older\n"},
        {"nothing written", "", true, "%PDF-older\n"},
    };
    for (const auto& c : cases) {
        write("Labels.pdf", "%PDF-older\n");
        // Matches the existing Labels.pdf, so the older file is the one at stake.
        dos::DosFile f = dos::dos_open_printer("LABELS.PDF");
        ASSERT_TRUE(f.is_open()) << c.what;
        EXPECT_TRUE(f.wants_pdf());
        EXPECT_FALSE(f.to_spooler());
        f.write(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(slurp("Labels.pdf"), "%PDF-older\n") << c.what << ": not before it is closed";
        if (c.closed)
            EXPECT_EQ(f.close(), 0) << c.what;
        else
            f.discard();
        EXPECT_EQ(slurp("Labels.pdf"), c.after) << c.what;
        // Labels.pdf is the single entry expected; a working file left behind would make it two.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << c.what << ": no file left beside it";
    }
    EXPECT_FALSE(dos::dos_open_printer("LABELS.TXT").wants_pdf());
    // A failed open still returns an object, and its problem() carries the errno value.
    EXPECT_EQ(dos::dos_open_printer("NODIR\\X.PDF").problem().error, ENOENT);
}

TEST_F(DosFiles, ShouldReplaceAFileThroughItsSymbolicLinks) {
    fs::create_directory("shared");
    write("shared/real.cfg", "old");
    // Builds a chain of two links to real.cfg, and one link whose target does not exist yet though
    // its folder does.
    fs::create_symlink("shared/real.cfg", "middle.cfg");
    fs::create_symlink("middle.cfg", "NORVDIAL.CFG");
    fs::create_symlink("shared/new.cfg", "DANGLING.CFG");
    EXPECT_EQ(dos::dos_replace_file("NORVDIAL.CFG", "new"), 0);
    // The links must survive: renaming a new file over the name itself would turn the link into a
    // plain file and leave real.cfg old.
    EXPECT_TRUE(fs::is_symlink("NORVDIAL.CFG"));
    EXPECT_TRUE(fs::is_symlink("middle.cfg"));
    EXPECT_EQ(slurp("shared/real.cfg"), "new");
    EXPECT_EQ(dos::dos_replace_file("DANGLING.CFG", "made"), 0);
    EXPECT_TRUE(fs::is_symlink("DANGLING.CFG"));
    EXPECT_EQ(slurp("shared/new.cfg"), "made");
    // The temporary file was beside the target, and is gone.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir / "shared"))
        entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);

    // A link to itself has no final target, so the replacement fails and the link stays.
    fs::create_symlink("LOOP.CFG", "LOOP.CFG");
    EXPECT_EQ(dos::dos_replace_file("LOOP.CFG", "never"), -1);
    EXPECT_TRUE(fs::is_symlink("LOOP.CFG"));
}

} // namespace
