/*
 * Compares what the driver says about a line with what the device itself holds. Tests put the
 * device in a known state with force_line, act through the driver, then read the device by probe
 * and the driver by serial_get_line and current_line. The driver's record and the device may
 * rightly differ, as when a closed port is set, so many tests check both. The watching descriptor
 * is opened before any serial_open and stays open across the driver's closes.
 */
#include "port/tty_port.hpp"
#include "serial/line_probe.hpp"
#include "serial/serial_fixture.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace serial;

namespace {

// A second descriptor on the port's device, opened before the driver takes
// it exclusively, to look at the line from outside.
class LineSettings : public SerialLine {
  protected:
    void SetUp() override {
        SerialLine::SetUp();
        // O_NOCTTY keeps the device from becoming the test's controlling terminal, and O_NONBLOCK
        // keeps the open from waiting for a carrier.
        watch = ::open(peer.port_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(watch, 0);
    }
    void TearDown() override {
        SerialLine::TearDown();
        ::close(watch);
    }
    testing_pty::ProbedLine probe() {
        testing_pty::ProbedLine line{};
        EXPECT_TRUE(testing_pty::probe_line(watch, &line));
        return line;
    }
    // What stty, reading the device on its standard input, prints.
    std::string stty_output() {
        int out[2];
        if (::pipe(out) != 0)
            return {};
        // The child gets the watched device as its input and the pipe as its output. If stty
        // cannot be started it leaves by _exit, without running the test program's exit handlers,
        // and the text comes back empty.
        pid_t child = ::fork();
        if (child == 0) {
            ::dup2(watch, 0);
            ::dup2(out[1], 1);
            ::execlp("stty", "stty", "-a", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        char buffer[1024];
        ssize_t n;
        // Reading ends only when no write end is left, which is why the parent closed its own
        // first. The child is waited for after the pipe is drained, so it cannot hang on a full
        // pipe.
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        ::waitpid(child, nullptr, 0);
        return text;
    }
    int watch = -1;
};

// The speed asked of the driver and the one the device then reports. They differ for 135 alone,
// which the device holds as 134.
struct SpeedCase {
    std::uint32_t speed;
    unsigned device_speed;
};

} // namespace

TEST_F(LineSettings, EveryTableSpeedReachesTheDeviceAndReadsBack) {
    const SpeedCase cases[] = {{50, 50},       {75, 75},       {110, 110},    {135, 134},
                               {150, 150},     {300, 300},     {600, 600},    {1200, 1200},
                               {1800, 1800},   {2000, 2000},   {2400, 2400},  {3600, 3600},
                               {4800, 4800},   {7200, 7200},   {9600, 9600},  {19200, 19200},
                               {28800, 28800}, {38400, 38400}, {57600, 57600}, {115200, 115200},
                               {230400, 230400}, {460800, 460800}, {921600, 921600}};
    ASSERT_EQ(serial_open(1, 0), open_ok);
    for (const SpeedCase& c : cases) {
        serial_set_line(1, LineSetting{c.speed, format_none_8});
        EXPECT_EQ(probe().speed, c.device_speed) << "speed " << c.speed;
        // The driver must give back the speed that was asked for: 135 here, even though the device
        // says 134.
        LineSetting back = serial_get_line(1);
        EXPECT_EQ(back.speed, c.speed);
        EXPECT_EQ(back.line_control, format_none_8);
        EXPECT_EQ(current_line().speed, c.speed);
    }
}

TEST_F(LineSettings, FormatChoiceSetsDataBitsAndParity) {
    struct Case {
        int choice;
        int data_bits;
        char parity;
        std::uint8_t line_control;
    };
    // Choice 7 gives the same line as choice 0. The control bytes of choices 1 and 2 differ only
    // in bit 4, which turns odd parity into even.
    const Case cases[] = {
        {0, 8, 'N', 0x03}, {1, 7, 'O', 0x0A}, {2, 7, 'E', 0x1A}, {7, 8, 'N', 0x03}};
    // Linux pseudo-terminals always report 8 bits without parity, whatever
    // was asked; a real port shows the format.
    ASSERT_EQ(serial_open(1, 1), open_ok);
    // Choice 1 asks for 7 data bits, so reading 7 back shows that the device stores the format.
    // Otherwise the loop checks only the driver's own view of it.
    bool device_keeps_format = probe().data_bits == 7;
    serial_close();
    for (const Case& c : cases) {
        ASSERT_EQ(serial_open(1, c.choice), open_ok);
        EXPECT_EQ(current_line().line_control, c.line_control) << "choice " << c.choice;
        // Where the device keeps no format, the one programmed reads back.
        EXPECT_EQ(serial_get_line(1).line_control, c.line_control) << "choice " << c.choice;
        testing_pty::ProbedLine line = probe();
        if (device_keeps_format) {
            EXPECT_EQ(line.data_bits, c.data_bits) << "choice " << c.choice;
            EXPECT_EQ(line.parity, c.parity) << "choice " << c.choice;
        }
        EXPECT_FALSE(line.two_stop_bits);
        EXPECT_TRUE(line.clocal);
        EXPECT_FALSE(line.hupcl) << "DTR must stay up after close";
        serial_close();
    }
}

TEST_F(LineSettings, OtherProgramsSeeTheLine) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    serial_set_line(1, LineSetting{9600, format_none_8});
    std::string shown = stty_output();
    // stty puts a minus before a flag that is off. The leading space in the clocal check keeps it
    // from matching a cleared flag, and the space after echo keeps it from matching longer names
    // such as echoe.
    EXPECT_NE(shown.find("speed 9600 baud"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" cs8"), std::string::npos) << shown;
    EXPECT_NE(shown.find("-parenb"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" -icanon"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" -echo "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" clocal"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" -hupcl"), std::string::npos) << shown;
}

TEST_F(LineSettings, CloseRestoresTheLineFoundAtOpen) {
    // This also turns HUPCL on, so finding it off after the close shows that the driver cleared it
    // and did not put it back with the rest.
    ASSERT_TRUE(testing_pty::force_line(watch, 4800));
    ASSERT_EQ(serial_open(1, 1), open_ok);
    serial_set_line(1, LineSetting{19200, format_odd_7});
    // Makes sure the line really changed; without this, finding 4800 later would not prove a
    // restore.
    ASSERT_EQ(probe().speed, 19200u);
    serial_close();

    testing_pty::ProbedLine line = probe();
    EXPECT_EQ(line.speed, 4800u);
    EXPECT_EQ(line.data_bits, 8);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_FALSE(line.hupcl) << "HUPCL stays off so DTR stays up";
    EXPECT_EQ(current_line().speed, 4800);
    EXPECT_EQ(current_line().line_control, format_none_8);
}

TEST_F(LineSettings, ClosedPortIsReadFromTheDevice) {
    // The port is never opened here. Two speeds in turn show that each reading comes from the
    // device and not from an earlier answer.
    ASSERT_TRUE(testing_pty::force_line(watch, 2400));
    EXPECT_EQ(serial_get_line(1).speed, 2400);
    EXPECT_EQ(serial_get_line(1).line_control, format_none_8);
    ASSERT_TRUE(testing_pty::force_line(watch, 115200));
    EXPECT_EQ(serial_get_line(1).speed, 115200u);
}

TEST_F(LineSettings, PortFoundAtASpeedTheTableLacksKeepsAndShowsIt) {
    ASSERT_TRUE(testing_pty::force_line(watch, 250000));
    EXPECT_EQ(serial_get_line(1).speed, 250000u) << "closed";
    current_line() = serial_get_line(1); // as the configuration is read
    ASSERT_EQ(serial_open(1, 0), open_ok);
    EXPECT_EQ(probe().speed, 250000u);
    EXPECT_EQ(serial_get_line(1).speed, 250000u) << "open";
    // Writing back what was just read must change nothing, even for a speed the table does not
    // know.
    serial_set_line(1, serial_get_line(1)); // the setup screen's step
    EXPECT_EQ(probe().speed, 250000u);
    EXPECT_EQ(current_line().speed, 250000u);
}

TEST_F(LineSettings, SettingAClosedPortIsRecordedReadsBackAndTakesEffectAtOpen) {
    ASSERT_TRUE(testing_pty::force_line(watch, 2400));
    serial_set_line(1, LineSetting{9600, format_even_7});
    EXPECT_EQ(current_line().speed, 9600);
    // Setting a closed port only records the line; the device keeps 2400 until the port is opened.
    EXPECT_EQ(probe().speed, 2400u);
    // A second reading of the settings (norvdial's -I) finds it again.
    EXPECT_EQ(serial_get_line(1).speed, 9600);
    EXPECT_EQ(serial_get_line(1).line_control, format_even_7);
    // A direct change of the current line overrides the 9600 recorded before, so the open below
    // must program 4800.
    current_line().speed = 4800; // norvdial's -S
    EXPECT_EQ(serial_get_line(1).speed, 4800);
    ASSERT_EQ(serial_open(1, 0), open_ok);
    EXPECT_EQ(probe().speed, 4800u) << "open applies the recorded speed";
    EXPECT_EQ(serial_get_line(1).speed, 4800);
}

TEST_F(LineSettings, UnreadableDeviceNeverGivesAMadeUpSpeed) {
    // COM1 missing, COM2 on the line: what the settings read from COM1 must
    // not reprogram COM2 to the driver's starting speed.
    port::set_com_path(2, peer.port_path.c_str());
    port::set_com_path(1, (peer.dir + "/no-such-port").c_str());
    ASSERT_TRUE(testing_pty::force_line(watch, 4800));
    LineSetting found = serial_get_line(1);
    // Speed 0 means that none could be read. Recording it leaves the next open no speed to
    // program, so COM2 stays at 4800 and that becomes the current speed.
    EXPECT_EQ(found.speed, 0);
    serial_set_line(1, found);
    EXPECT_EQ(serial_get_line(1).speed, 0) << "reads back as set";
    ASSERT_EQ(serial_open(2, 0), open_ok);
    EXPECT_EQ(probe().speed, 4800u) << "the device keeps its own speed";
    EXPECT_EQ(serial_get_line(2).speed, 4800);
    EXPECT_EQ(current_line().speed, 4800) << "and it becomes the speed in use";
}

TEST_F(LineSettings, SpeedOutsideTheTableKeepsTheDeviceSpeed) {
    ASSERT_EQ(serial_open(1, 0), open_ok);
    serial_set_line(1, LineSetting{9600, format_none_8});
    // The device stays at 9600 because 11520 is not in the table, yet the current line records
    // both the speed and the format as asked.
    serial_set_line(1, LineSetting{11520, format_even_7});
    EXPECT_EQ(probe().speed, 9600u);
    EXPECT_EQ(current_line().speed, 11520);
    EXPECT_EQ(current_line().line_control, format_even_7);
}

TEST(SpeedTable, DivisorsMapBothWays) {
    // Divisors come from 115200 over the speed: 1200 gives 96. For 2000 the quotient 57.6 rounds
    // to 58, and 58 maps back to 2000 rather than to 1986. Divisor 95 matches no table speed and
    // gives 0.
    EXPECT_EQ(speed_for_divisor(96), 1200);
    EXPECT_EQ(speed_for_divisor(58), 2000);
    EXPECT_EQ(speed_for_divisor(95), 0);
    EXPECT_EQ(divisor_for_speed(57600), 2);
    // 135 stands for 134.5: 115200 over 134.5 is about 856.5, hence 857, where 135 itself would
    // give 853.
    EXPECT_EQ(divisor_for_speed(135), 857);
    EXPECT_EQ(divisor_for_speed(115200), 1);
    EXPECT_EQ(divisor_for_speed(921600), 0) << "past the PC clock's reach";
    EXPECT_EQ(speed_for_divisor(0), 0u);
    EXPECT_TRUE(speed_in_table(921600));
    EXPECT_FALSE(speed_in_table(11520));
    EXPECT_FALSE(speed_in_table(0));
}
