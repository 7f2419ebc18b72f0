/*
 * Runs the dialer from its command line and checks what it prints, returns and stores, and which
 * bytes reach the far side of its port. Keys are queued before run(), because the program reads
 * them while it runs and the test gets control back when it has ended. Faulty arguments end the
 * run early after one key; good ones lead to a screen that Esc leaves.
 */
#include "dialer_fixture.hpp"

#include <cstring>

using dialer::settings;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST_F(Dialer, FaultyArgumentsAreCountedAndStopTheProgram) {
    struct Case {
        std::vector<std::string> args;
        std::string shown;
    };
    // The number in the last line counts faulty arguments, not arguments given: -S9600 in the
    // third case is a good speed, so four arguments give three errors. The 700 sevens must come
    // back uncut in the message.
    const Case cases[] = {
        {{"805-555-0133"},
         "\n805-555-0133 : No 'dash' for this argument."
         "\n1 Argument Error Encountered. Any Key Continues. \n"},
        {{"-", "-Q1", "-B1"},
         "\n- : Unknown option.\n-Q1 : Unknown option."
         "\n2 Argument Errors Encountered. Any Key Continues. \n"},
        {{"-S115201", "-s", "-S76800", "-S9600"},
         "\n-S115201 : Unknown speed.\n-s : Unknown speed.\n-S76800 : Unknown speed."
         "\n3 Argument Errors Encountered. Any Key Continues. \n"},
        {{"-Y" + std::string(700, '7')},
         "\n-Y" + std::string(700, '7') +
             " : Unknown option.\n1 Argument Error Encountered. Any Key Continues. \n"},
    };
    for (const Case& c : cases) {
        host::headless_push(host::keys::F5); // any key continues
        CaptureStdout();
        int status = run(c.args);
        EXPECT_EQ(GetCapturedStdout(), c.shown);
        EXPECT_EQ(status, dialer::exit_argument_errors);
        // Zero means that the one queued key was taken, so the program did wait after its message.
        // A key left over would also answer the next case.
        EXPECT_EQ(host::headless_pending(), 0);
    }
    EXPECT_FALSE(exists("NORVDIAL.CFG"));
    EXPECT_EQ(modem.receive(1 << 20, 1000, 1000), "") << "the port is never opened";
}

TEST_F(Dialer, OptionsApplyInOrderWithCaseInsensitiveLetters) {
    host::headless_push(host::keys::Esc);
    // Two -b options show the order: 111 is stored first, then 222 replaces it.
    ASSERT_EQ(run({"-b111", "-B222", "-x333", "-c*9", "-a10288", "-l805", "-m1", "-oATDP", "-wATA",
                   "-zATH", "-vW,B,B,W"}),
              dialer::exit_ok);
    EXPECT_STREQ(settings().business_phone, "222");
    EXPECT_STREQ(settings().other_phone, "333");
    EXPECT_STREQ(settings().charge_number, "*9");
    EXPECT_STREQ(settings().access_number, "10288");
    EXPECT_STREQ(settings().local_area_code, "805");
    EXPECT_EQ(settings().format_choice, 1);
    EXPECT_STREQ(settings().dial_command, "ATDP");
    EXPECT_STREQ(settings().answer_command, "ATA");
    EXPECT_STREQ(settings().reset_command, "ATH");
    // The background is the high digit and the foreground the low one: W (7) on B (1) gives 0x17,
    // and B on W gives 0x71. Intense is the normal colour with 8 added, 0x1F.
    EXPECT_EQ(dialer::normal_color(), 0x17);
    EXPECT_EQ(dialer::reverse_color(), 0x71);
    EXPECT_EQ(dialer::intense_color(), 0x1F);
    // The reset command goes out twice in a run that does nothing but leave, and -z was applied
    // before the first of them.
    EXPECT_EQ(modem.receive(), "ATH\rATH\r");
}

TEST_F(Dialer, OptionValuesLongerThanTheirSettingsAreCut) {
    host::headless_push(host::keys::Esc);
    std::string long_value(100, '5');
    // The limits differ: 100 digits become 40 in a phone number or command, 3 in the area code and
    // 3 in the id that goes into the file name.
    ASSERT_EQ(run({"-B" + long_value, "-L" + long_value, "-Z" + long_value, "-I" + long_value}),
              dialer::exit_ok);
    EXPECT_EQ(std::string(settings().business_phone), std::string(40, '5'));
    EXPECT_STREQ(settings().local_area_code, "555");
    EXPECT_EQ(std::string(settings().reset_command), std::string(40, '5'));
    EXPECT_STREQ(settings().config_name, "NDIAL555.CFG");
    EXPECT_EQ(modem.receive(), std::string(40, '5') + "\r" + std::string(40, '5') + "\r");
}

TEST_F(Dialer, DefaultsWithoutFileOrArguments) {
    host::headless_push(host::keys::Esc);
    ASSERT_EQ(run({}), dialer::exit_ok);
    EXPECT_EQ(settings().port, 1);
    EXPECT_EQ(settings().format_choice, 0);
    EXPECT_STREQ(settings().local_area_code, "714");
    EXPECT_STREQ(settings().access_number, "1-");
    EXPECT_STREQ(settings().reset_command, "+++ATZ");
    EXPECT_STREQ(settings().dial_command, "ATDT");
    EXPECT_STREQ(settings().answer_command, "ATS0=1");
    EXPECT_EQ(settings().echo_on, 1);
    EXPECT_EQ(dialer::normal_color(), 0x07);
    EXPECT_EQ(dialer::reverse_color(), 0x78);
    EXPECT_EQ(dialer::intense_color(), 0x0F);
}
