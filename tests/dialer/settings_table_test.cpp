/*
 * Checks the table that describes the dialer's settings, without a modem or screen. The first test
 * walks the table for consistent entries and looks settings up by option letter; the second stores
 * texts through the table and reads the results back from the settings themselves.
 */
#include "dialer/settings_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using dialer::DialerSetting;

TEST(SettingsTable, EachConfigurationLineAndOptionLetterBelongsToOneSetting) {
    int line = 0;
    std::set<std::string> names;
    dialer::for_each_setting([&](const DialerSetting& s) {
        // Entries have to come in the order of their configuration lines, from 1 with no gap or
        // duplicate, which the count of 18 below completes.
        EXPECT_EQ(s.config_line, ++line) << s.name;
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        // An entry without text needs both the number and its setter, and an entry with text must
        // not have both.
        EXPECT_NE(s.text != nullptr, s.number != nullptr && s.set_number != nullptr) << s.name;
    });
    EXPECT_EQ(line, 18);

    const struct {
        char letter;
        const char* name; // nullptr: no setting of its own
    } options[] = {
        {'A', "access_number"},   {'B', "business_phone"},
        {'C', "charge_number"},   {'H', "home_phone"},
        {'L', "local_area_code"}, {'M', "format_choice"},
        {'O', "dial_command"},    {'P', "port"},
        {'S', "speed"},           {'W', "answer_command"},
        {'X', "other_phone"},     {'Z', "reset_command"},
        {'T', "emulation"},
        {'I', nullptr},           {'V', nullptr},
        {'E', nullptr},           {'a', nullptr},
        {'\0', nullptr},
    };
    // Letters are matched by case, so 'a' finds nothing although 'A' does. EXPECT_STREQ accepts
    // two null pointers as equal, which covers the letters without a setting.
    for (const auto& o : options) {
        const DialerSetting* s = dialer::setting_for_option(o.letter);
        EXPECT_STREQ(s ? s->name : nullptr, o.name) << o.letter;
    }
}

TEST(SettingsTable, ValuesAreCutToTheSettingsCapacityAndNumbersToSixteenBits) {
    dialer::reset_dialer();
    using dialer::SettingId;
    // Text that is too long loses its end: three characters fit here and forty in the dial
    // command.
    dialer::store_setting(dialer::dialer_setting(SettingId::local_area_code), "80555");
    EXPECT_STREQ(dialer::settings().local_area_code, "805");
    dialer::store_setting(dialer::dialer_setting(SettingId::dial_command),
                          std::string(50, 'D').c_str());
    EXPECT_EQ(std::string(dialer::settings().dial_command), std::string(40, 'D'));
    // 65536 is 2 to the 16th, so its low sixteen bits are 0, while -1 below keeps its sign.
    dialer::store_setting(dialer::dialer_setting(SettingId::echo_on), "65536");
    EXPECT_EQ(dialer::settings().echo_on, 0);
    dialer::store_setting(dialer::dialer_setting(SettingId::normal_color), "-1");
    EXPECT_EQ(dialer::normal_color(), -1);
}

} // namespace
