/*
 * Writes configuration files, lets the dialer read them and compares the settings, then runs the
 * whole program and compares the file it leaves behind. A setting is known by its line number
 * alone, so many tests check a later line as well, to show that a bad value has not shifted the
 * rest. Tests of reading call read_config() directly; those of writing mostly use run(), which
 * saves at exit under the current configuration name. The last ones cover links, targets that
 * cannot be written and the speed of a second port.
 */
#include "dialer_fixture.hpp"
#include "port/tty_port.hpp"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include <cstdio>
#include <cstring>

using dialer::settings;
using host::keys::Esc;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// The last value gets its CR LF too, and an empty value becomes an empty line, which holds the
// place of its setting.
std::string lines(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& v : values)
        text += v + "\r\n";
    return text;
}

// The index is the line number less one, and tests replace single entries by it. Colours are
// decimal here: 23, 113 and 31 are 0x17, 0x71 and 0x1F. The values differ from the defaults, such
// as 805 against 714, so a line that was not read shows.
const std::vector<std::string> full_file = {
    "2",      "2400", "1",   "805", "10333", "*4444", "800-555-0174", "805-555-0133",
    "555-01", "23",   "113", "31",  "0",     "ATZ",   "ATDP",         "ATA"};

} // namespace

TEST_F(Dialer, ConfigurationLinesSetTheirSettings) {
    write_file("NORVDIAL.CFG", lines(full_file));
    dialer::read_config();
    EXPECT_EQ(settings().port, 2);
    EXPECT_EQ(serial::current_line().speed, 2400);
    EXPECT_EQ(settings().format_choice, 1);
    EXPECT_STREQ(settings().local_area_code, "805");
    EXPECT_STREQ(settings().access_number, "10333");
    EXPECT_STREQ(settings().charge_number, "*4444");
    EXPECT_STREQ(settings().business_phone, "800-555-0174");
    EXPECT_STREQ(settings().home_phone, "805-555-0133");
    EXPECT_STREQ(settings().other_phone, "555-01");
    EXPECT_EQ(dialer::normal_color(), 23);
    EXPECT_EQ(dialer::reverse_color(), 113);
    EXPECT_EQ(dialer::intense_color(), 31);
    EXPECT_EQ(settings().echo_on, 0);
    EXPECT_STREQ(settings().reset_command, "ATZ");
    EXPECT_STREQ(settings().dial_command, "ATDP");
    EXPECT_STREQ(settings().answer_command, "ATA");
}

TEST_F(Dialer, ByteFFEndsAValueAndTheRestOfItsLine) {
    // The literals below are split after \xFF because a digit directly behind it would be read as
    // part of the hex escape.
    std::vector<std::string> file = full_file;
    // A stray 0xFF in the area code; the line end that follows the rest of
    // the line still ends line 4.
    file[3] = "61\xFF"
              "9\r\n10288";
    write_file("NORVDIAL.CFG", lines(file));
    dialer::read_config();
    EXPECT_STREQ(settings().local_area_code, "714") << "a value of 2 digits is skipped";
    EXPECT_STREQ(settings().access_number, "10288");
    file = full_file;
    file[5] = "*12\xFF"
              "34";
    write_file("NORVDIAL.CFG", lines(file));
    dialer::read_config();
    EXPECT_STREQ(settings().charge_number, "*12");
    EXPECT_STREQ(settings().business_phone, "800-555-0174");
    EXPECT_STREQ(settings().answer_command, "ATA");
}

TEST_F(Dialer, ConfigurationValuesFailingTheirChecksAreSkipped) {
    struct Case {
        int line; // 0-based
        const char* value;
    };
    // Ports are 1 or 2 and formats 0 to 2. 49664 is what is left of 115200 in 16 bits (115200 -
    // 65536), and it must not pass as a speed. Three digits are not enough for an area code, as
    // 090 shows. Blanks, \x01 and the two high bytes are dropped while reading, so those lines
    // count as empty and the default stays.
    const Case cases[] = {{0, "3"},   {0, "x"},     {1, "11520"},    {1, "1201"}, {1, "-1200"},
                          {1, "49664"}, {1, "9999999"},
                          {2, "3"},   {3, "xyz"},   {3, "71"},       {3, "090"},  {4, ""},
                          {4, "   "}, {13, "\x01"}, {15, "\xE9\xEA"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line ") + std::to_string(c.line + 1) + " = " + c.value);
        dialer::reset_dialer();
        serial::serial_reset();
        serial::current_line().speed = 1200;
        std::vector<std::string> file = full_file;
        file[static_cast<std::size_t>(c.line)] = c.value;
        write_file("NORVDIAL.CFG", lines(file));
        std::uint32_t device_speed = serial::serial_get_line(1).speed;
        // A fresh object holds the defaults to compare with, as the dialer was reset above.
        dialer::DialerSettings before;
        dialer::read_config();
        const dialer::DialerSettings& s = settings();
        switch (c.line) {
        case 0:
            EXPECT_EQ(s.port, before.port);
            break;
        case 1:
            EXPECT_EQ(serial::current_line().speed, device_speed) << "the port's own stays";
            break;
        case 2:
            EXPECT_EQ(s.format_choice, before.format_choice);
            break;
        case 3:
            EXPECT_STREQ(s.local_area_code, "714");
            break;
        case 4:
            EXPECT_STREQ(s.access_number, "1-");
            break;
        case 13:
            EXPECT_STREQ(s.reset_command, "+++ATZ");
            break;
        case 15:
            EXPECT_STREQ(s.answer_command, "ATS0=1");
            break;
        }
        EXPECT_STREQ(s.dial_command, "ATDP") << "the lines after stay in step";
    }
}

TEST_F(Dialer, ConfigurationReadingDropsBlanksAndControlCharacters) {
    std::vector<std::string> file = full_file;
    // The blank and the tab are taken out and the text closes up, leaving ATDT9.
    file[14] = "AT DT\t9";
    file[6] = "800 555\x01"
              "0174";
    write_file("NORVDIAL.CFG", lines(file));
    dialer::read_config();
    EXPECT_STREQ(settings().dial_command, "ATDT9");
    EXPECT_STREQ(settings().business_phone, "8005550174");
}

TEST_F(Dialer, OverlongConfigurationLinesAreCutAndTheRestSkipped) {
    // An area code that is too long is cut to three digits and used, unlike one that is too short,
    // which is skipped.
    std::vector<std::string> file(16, std::string(300, '7'));
    write_file("NORVDIAL.CFG", lines(file));
    dialer::read_config();
    EXPECT_EQ(std::strlen(settings().access_number), 40u);
    EXPECT_EQ(std::strlen(settings().answer_command), 40u);
    EXPECT_STREQ(settings().local_area_code, "777");
    EXPECT_EQ(settings().port, 1) << "7 is no port";
}

// Lines 17 and 18, after the sixteen of the older layout: the terminal's
// emulation letter and ZModem auto-start. A file of sixteen lines reads as
// the dumb terminal with auto-start on.
TEST_F(Dialer, EmulationAndAutostartLinesFollowTheSixteen) {
    // An unknown or empty letter gives D and does not stop the next line from being read. The
    // auto-start number is stored as it stands, 7 included, and is not reduced to 0 or 1.
    const struct {
        std::vector<std::string> extra;
        const char* emulation;
        int autostart;
    } cases[] = {
        {{}, "D", 1},         {{"A", "0"}, "A", 0}, {{"U"}, "U", 1},
        {{"X", "7"}, "D", 7}, {{"", "0"}, "D", 0},  {{"dumb", "1"}, "D", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "sixteen lines" : c.extra[0]);
        // Without the reset, the letter of the case before, such as U, could remain and be taken
        // for a value read now.
        dialer::reset_dialer();
        std::vector<std::string> file = full_file;
        file.insert(file.end(), c.extra.begin(), c.extra.end());
        write_file("NORVDIAL.CFG", lines(file));
        dialer::read_config();
        EXPECT_STREQ(settings().emulation, c.emulation);
        EXPECT_EQ(settings().zmodem_autostart, c.autostart);
        EXPECT_STREQ(settings().answer_command, "ATA");
    }
}

TEST_F(Dialer, ShortConfigurationSetsOnlyItsLines) {
    // The last line has no line end, yet 212 counts as a full value.
    write_file("NORVDIAL.CFG", "2\r\n1200\r\n2\r\n212");
    dialer::read_config();
    EXPECT_EQ(settings().port, 2);
    EXPECT_EQ(settings().format_choice, 2);
    EXPECT_STREQ(settings().local_area_code, "212");
    EXPECT_STREQ(settings().access_number, "1-");
    EXPECT_STREQ(settings().reset_command, "+++ATZ");
}

TEST_F(Dialer, BinaryConfigurationDoesNoHarm) {
    std::string junk;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
    // overflow in the step below wraps and is well defined.
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245 + 12345;
        junk.push_back(static_cast<char>(seed >> 16));
    }
    write_file("NORVDIAL.CFG", junk);
    dialer::read_config();
    for (const char* text :
         {settings().local_area_code, settings().access_number, settings().charge_number,
          settings().business_phone, settings().home_phone, settings().other_phone,
          settings().reset_command, settings().dial_command, settings().answer_command}) {
        ASSERT_LE(std::strlen(text), 40u);
        // Blanks, control characters and bytes from 0x80 up must be gone; 0x7F may stay. A high
        // byte fails one of the two bounds whether char is signed or not.
        for (const char* p = text; *p; ++p)
            EXPECT_TRUE(*p >= 0x21 && *p <= 0x7F) << "byte " << int(static_cast<unsigned char>(*p));
    }
    EXPECT_TRUE(settings().port == 1 || settings().port == 2);
    EXPECT_GE(settings().format_choice, 0);
    EXPECT_LE(settings().format_choice, 2);
}

TEST_F(Dialer, ConfigurationIsWrittenBackAtExitAndReadAtTheNextStart) {
    host::headless_push(Esc);
    // The last argument is option -A with the value "AT DT". The blank survives in the setting and
    // in the file, and is dropped when the next run reads it.
    ASSERT_EQ(run({"-B805-555-0133", "-H714-555-0190", "-S2400", "-M2", "-AAT DT"}),
              dialer::exit_ok);
    // The settings not given are written with their defaults, eighteen lines in all. The colours
    // 0x07, 0x78 and 0x0F appear as 7, 120 and 15.
    EXPECT_EQ(file("NORVDIAL.CFG"),
              lines({"1", "2400", "2", "714", "AT DT", "", "805-555-0133", "714-555-0190", "", "7",
                     "120", "15", "1", "+++ATZ", "ATDT", "ATS0=1", "D", "1"}));
    modem.receive();

    host::headless_push(Esc);
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_STREQ(settings().business_phone, "805-555-0133");
    EXPECT_STREQ(settings().home_phone, "714-555-0190");
    EXPECT_STREQ(settings().access_number, "ATDT") << "the blank is lost on reading";
    EXPECT_EQ(settings().format_choice, 2);
    // Twelve characters cover the first three lines, 3 + 6 + 3 with their line ends. The second
    // run had no options, so these values came from the file and were written back.
    EXPECT_EQ(file("NORVDIAL.CFG").substr(0, 12), "1\r\n2400\r\n2\r\n");
}

TEST_F(Dialer, LineBreaksInValuesDoNotShiftTheLinesAfterThem) {
    host::headless_push(Esc);
    // Written as they stand, the breaks in the -B value would spread it over three lines and move
    // each later setting down by two. 0x1A and 0xFF are left out of the file as well, and the
    // digits on either side of them join.
    ASSERT_EQ(run({"-B805\r\n555\n0133",
                   "-H714\x1A"
                   "555",
                   "-X213\xFF"
                   "555"}),
              dialer::exit_ok);
    EXPECT_NE(file("NORVDIAL.CFG")
                  .find("\r\n714\r\n1-\r\n\r\n8055550133\r\n714555\r\n213555\r\n7\r\n120\r\n"),
              std::string::npos)
        << file("NORVDIAL.CFG");
    modem.receive();

    host::headless_push(Esc);
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_STREQ(settings().business_phone, "8055550133");
    EXPECT_STREQ(settings().home_phone, "714555");
    EXPECT_STREQ(settings().other_phone, "213555");
    EXPECT_EQ(dialer::normal_color(), 7);
    EXPECT_STREQ(settings().answer_command, "ATS0=1");
}

TEST_F(Dialer, ClearedAccessNumberComesBackAsTheDefault) {
    host::headless_push(Esc);
    // -A without a value empties the setting, which is saved as an empty line. Reading skips an
    // empty access number, so the default returns at the next start.
    ASSERT_EQ(run({"-A"}), dialer::exit_ok);
    EXPECT_NE(file("NORVDIAL.CFG").find("\r\n714\r\n\r\n"), std::string::npos);
    host::headless_push(Esc);
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_STREQ(settings().access_number, "1-");
}

TEST_F(Dialer, PerUserFilesAreNamedFromTheId) {
    write_file("NDIALABC.CFG", lines({"1", "1200", "0", "805", "9,"}));
    host::headless_push(Esc);
    // Options apply from left to right and -I reads its file at once, so its place among them
    // matters. The id is cut to three letters and put in capitals: abcd becomes ABC.
    ASSERT_EQ(run({"-L212", "-Iabcd", "-A8,"}), dialer::exit_ok);
    EXPECT_STREQ(settings().config_name, "NDIALABC.CFG");
    EXPECT_STREQ(settings().capture_name, "DIARYABC.LOG");
    EXPECT_STREQ(settings().local_area_code, "805") << "the file replaces earlier options";
    EXPECT_STREQ(settings().access_number, "8,") << "later options replace the file";
    // Saving goes to the file named by -I, and the common one is not created along the way.
    EXPECT_FALSE(exists("NORVDIAL.CFG"));
    EXPECT_NE(file("NDIALABC.CFG").find("\r\n805\r\n8,\r\n"), std::string::npos);

    host::headless_push(Esc);
    ASSERT_EQ(run({"-I"}), dialer::exit_ok);
    EXPECT_STREQ(settings().config_name, "NDIAL.CFG");
    EXPECT_STREQ(settings().capture_name, "DIARY.LOG");
}

TEST_F(Dialer, SpeedsGivenBeforeThePortOpensReachItAndTheFile) {
    // The device starts at 9600; what the settings say must win.
    ASSERT_TRUE(testing_pty::stty(modem.port_path, "9600"));
    struct Case {
        std::vector<std::string> args;
        const char* file_speed; // NORVDIAL.CFG's
        const char* written_speed;
    };
    const Case cases[] = {
        {{"-Iab"}, "2400", "2400"},           // NORVDIAL.CFG's speed, no NDIALAB.CFG
        {{"-S4800", "-Iab"}, "2400", "4800"}, // -S, then a file without a speed line
        {{"-Iab", "-S19200"}, "2400", "19200"},
        {{"-Iab"}, "921600", "921600"}, // speeds past 16 bits
        {{"-Iab", "-S115200"}, "2400", "115200"},
    };
    for (const Case& c : cases) {
        write_file("NORVDIAL.CFG", lines({"1", c.file_speed}));
        // Each run leaves this file behind at exit, so without the removal the next case would
        // read the speed of the one before.
        std::remove("NDIALAB.CFG");
        host::headless_push(Esc);
        ASSERT_EQ(run(c.args), dialer::exit_ok);
        // The length covers the port line (3), the digits of the speed and its CR LF (2): 9
        // characters for 2400.
        EXPECT_EQ(file("NDIALAB.CFG").substr(0, 3 + std::strlen(c.written_speed) + 2),
                  std::string("1\r\n") + c.written_speed + "\r\n")
            << c.args.front();
        modem.receive();
    }
}

TEST_F(Dialer, LinkedConfigurationIsWrittenThroughItsLink) {
    ASSERT_EQ(::mkdir("profiles", 0700), 0);
    write_file("profiles/mine.cfg", lines({"2"}));
    ASSERT_EQ(::symlink("profiles/mine.cfg", "NORVDIAL.CFG"), 0);
    dialer::read_config();
    // The file says 2, so a 1 found in it afterwards must come from write_config().
    dialer::settings().port = 1;
    dialer::write_config();
    struct stat st {};
    // lstat() looks at the link itself. stat() would follow it and could not tell whether a plain
    // file had taken its place.
    ASSERT_EQ(::lstat("NORVDIAL.CFG", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(file("profiles/mine.cfg").substr(0, 3), "1\r\n");
}

TEST_F(Dialer, ConfigurationThatCannotBeWrittenIsSaidAtTheEndAndTheOldFileKept) {
    // A device of the test's own, a FIFO and a folder behind the name, and a
    // disk that takes no more (a file size limit): the reason is said after
    // the screen is given back, and nothing is written.
    testing_pty::SparePty pty;
    ASSERT_FALSE(pty.path.empty());
    const std::string& device = pty.path;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    struct Case {
        std::string leads_to; // empty: a full disk under NORVDIAL.CFG itself
        std::string said;
    };
    const Case cases[] = {
        {device, "NORVDIAL.CFG not saved: it leads to " + device + ", a device, not a file"},
        {"pipe", "NORVDIAL.CFG not saved: it leads to pipe, a FIFO, not a file"},
        {"folder", "NORVDIAL.CFG not saved: it leads to folder, a folder, not a file"},
        {"", "NORVDIAL.CFG not saved: File too large"},
    };
    const std::string old_file = lines({"1", "2400", "0", "805"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // Removing the name takes away the link of the case before and leaves the device, FIFO or
        // folder behind it, which is examined after the loop.
        std::remove("NORVDIAL.CFG");
        if (c.leads_to.empty())
            write_file("NORVDIAL.CFG", old_file);
        else
            ASSERT_EQ(::symlink(c.leads_to.c_str(), "NORVDIAL.CFG"), 0);
        rlimit old_limit{};
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit small = old_limit;
        // With this phone number the configuration comes to 84 bytes, which is over the limit.
        small.rlim_cur = 64; // the lock file fits, the configuration does not
        auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        // The captured standard output is a file too, so the limit also holds for it. The message
        // of this case has 49 bytes and fits.
        if (c.leads_to.empty())
            ::setrlimit(RLIMIT_FSIZE, &small);
        host::headless_push(Esc);
        CaptureStdout();
        int status = run({"-B805-555-0133"});
        std::string shown = GetCapturedStdout();
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        // Limit and handler are put back before the checks, so that the output of a failed check
        // is not cut off by them.
        std::signal(SIGXFSZ, old_handler);
        EXPECT_EQ(status, dialer::exit_config_not_saved);
        EXPECT_EQ(shown, "norvdial: " + c.said + "\n");
        modem.receive();
    }
    // The full disk is the last case and the one with a plain file under this name, so this is the
    // file it left.
    EXPECT_EQ(file("NORVDIAL.CFG"), old_file) << "the old file stays whole";
    struct stat st {};
    // The FIFO and the device must still be what they were, neither replaced by a file nor
    // removed.
    EXPECT_EQ(::stat("pipe", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // rmdir() succeeds just for an empty folder. It also has to come before the count below, which
    // expects the folder to be gone.
    EXPECT_EQ(::rmdir("folder"), 0) << "nothing was written into the folder";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              2)
        << "NORVDIAL.CFG and the FIFO; no temporary file is left behind";
}

TEST_F(Dialer, SecondPortKeepsItsSpeedWhenTheFirstIsMissing) {
    // Port 1 leads nowhere and the test's modem is port 2, so the run has to do without the first
    // port altogether.
    port::set_com_path(1, (modem.dir + "/no-such-port").c_str());
    port::set_com_path(2, modem.port_path.c_str());
    ASSERT_TRUE(testing_pty::stty(modem.port_path, "4800"));
    host::headless_push(Esc);
    ASSERT_EQ(run({"-P2"}), dialer::exit_ok);
    // Nine characters cover the port and speed lines, 3 + 6. No -S was given, so 4800 can only be
    // the speed set on the device above.
    EXPECT_EQ(file("NORVDIAL.CFG").substr(0, 9), "2\r\n4800\r\n") << "not the driver's first 1200";
}
