// The shipped examples stay readable: every options file round-trips through
// the reader and writer unchanged, and the customer list opens with all its
// records split into their fields.
#include "label_fixture.hpp"

#include "label/options_file.hpp"
#include "label/printing.hpp"
#include "screen/primitives.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using label::settings;
using label_test::LabelTest;

const std::string examples = std::string(OFFICE_SOURCE_DIR) + "/examples/";

class Examples : public LabelTest {};

TEST_F(Examples, OptionsFilesReadAndWriteBackUnchanged) {
    for (const char* name : {"PELTAR.$Y$", "TWOACROS.$Y$", "BUSENV.$Y$", "LASER30.$Y$"}) {
        std::string original = read_file(examples + name);
        write_file(name, original);
        label::set_text(settings().options_file, name);
        label::load_options();
        label::set_text(settings().options_file, "COPY.$Y$");
        label::save_options();
        EXPECT_EQ(read_file("COPY.$Y$"), original) << name;
    }
}

TEST_F(Examples, TheCustomerListOpensWithEveryRecord) {
    std::filesystem::copy_file(examples + "CUSTOMER.TXT", "CUSTOMER.TXT");
    label::open_merge_file("customer.txt");
    ASSERT_TRUE(label::data_file_open());
    EXPECT_EQ(label::data_line_ends(), 301);
    for (long r = 1; r <= 300; ++r) {
        // A missing phone number at the end of a line adds no field.
        EXPECT_GE(label::field_count(), 7) << "record " << r;
        EXPECT_LE(label::field_count(), 8) << "record " << r;
        EXPECT_STRNE(label::field_text(5), "") << "record " << r; // the city
        label::read_record();
    }
    EXPECT_EQ(label::field_count(), 0); // the blank line
    label::read_record();
    EXPECT_STREQ(label::field_text(1), "Last, Without A Line End");
    EXPECT_EQ(label::current_record(), 302);

    // A whole run of the three-across sheet: 301 labels, 11 pages of 66 lines.
    std::filesystem::copy_file(examples + "PELTAR.$Y$", "PELTAR.$Y$");
    label::set_text(settings().options_file, "PELTAR.$Y$");
    label::load_options();
    label::set_text(settings().printer_destination, "OUT.PRN");
    host::headless_push({host::keys::Enter, host::keys::Enter});
    label::print_label_run();
    std::string out = printed();
    std::size_t line_ends = 0;
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2))
        ++line_ends;
    EXPECT_EQ(line_ends, 11u * 66u);
    EXPECT_NE(out.find("Last, Without A Line End"), std::string::npos);
}

TEST_F(Examples, TheSpreadsheetExportOpensAsUtf8WithEveryRowWhole) {
    std::filesystem::copy_file(examples + "CLIENTS.CSV", "CLIENTS.CSV");
    label::open_merge_file("clients.csv");
    ASSERT_TRUE(label::data_file_utf8());
    EXPECT_EQ(label::data_record_count(), 10001);
    EXPECT_STREQ(label::field_text(1), "Name"); // no byte-order mark in front
    for (long r = 1; r <= 10001; ++r) {
        ASSERT_EQ(label::field_count(), 7) << "record " << r;
        for (int f = 1; f <= 7; ++f)
            ASSERT_EQ(std::string(label::field_text(f)).find('?'), std::string::npos)
                << "record " << r << " field " << f;
        label::read_record();
    }
    EXPECT_STREQ(label::field_text(1), "Zo\x89 Ib\xA0\xA4"
                                       "ez-M\x81ller");
    EXPECT_STREQ(label::field_text(2), "Widgets \"R\" Us");
}

} // namespace
