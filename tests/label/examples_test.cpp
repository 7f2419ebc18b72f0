// The shipped examples stay readable: every options file round-trips through
// the reader and writer unchanged, and the customer list opens with all its
// records split into their fields.
#include "label_fixture.hpp"

#include "label/address_block.hpp"
#include "label/options_file.hpp"
#include "label/printing.hpp"
#include "screen/primitives.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using label::settings;
using label_test::LabelTest;

// The tests work in a scratch directory, so the examples are reached through the source directory
// and copied before use.
const std::string examples = std::string(OFFICE_SOURCE_DIR) + "/examples/";

class Examples : public LabelTest {};

TEST_F(Examples, OptionsFilesReadAndWriteBackUnchanged) {
    for (const char* name :
         {"PELTAR.$Y$", "TWOACROS.$Y$", "BUSENV.$Y$", "LASER30.$Y$", "CLIENTS.$Y$"}) {
        std::string original = read_file(examples + name);
        write_file(name, original);
        label::set_text(settings().options_file, name);
        label::load_options();
        // Loading and saving both take the file name from the settings. Changing it in between
        // writes a second file and leaves the first as it was.
        label::set_text(settings().options_file, "COPY.$Y$");
        label::save_options();
        EXPECT_EQ(read_file("COPY.$Y$"), original) << name;
    }
}

TEST_F(Examples, TheCustomerListOpensWithEveryRecord) {
    std::filesystem::copy_file(examples + "CUSTOMER.TXT", "CUSTOMER.TXT");
    // The copy has an uppercase name, so opening it this way also needs a lookup that ignores
    // case.
    label::open_merge_file("customer.txt");
    ASSERT_TRUE(label::data_file_open());
    // 300 customers and the blank line end in line ends; the last record has none, so there are
    // 302 records.
    EXPECT_EQ(label::data_line_ends(), 301);
    // Opening the file already puts record 1 in hand, so each pass checks first and reads
    // afterwards. After the loop the blank record 301 is in hand.
    for (long r = 1; r <= 300; ++r) {
        // A missing phone number at the end of a line adds no field.
        EXPECT_GE(label::field_count(), 7) << "record " << r;
        EXPECT_LE(label::field_count(), 8) << "record " << r;
        EXPECT_NE(field(5), "") << "record " << r; // the city
        label::read_record();
    }
    EXPECT_EQ(label::field_count(), 0); // the blank line
    label::read_record();
    EXPECT_EQ(field(1), "Last, Without A Line End");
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
    // Three across, 301 labels take 101 rows. At ten rows a page the last label alone needs page
    // 11, which is still filled up to 66 lines.
    EXPECT_EQ(line_ends, 11u * 66u);
    EXPECT_NE(out.find("Last, Without A Line End"), std::string::npos);
}

TEST_F(Examples, TheSpreadsheetExportOpensAsUtf8WithEveryRowWhole) {
    std::filesystem::copy_file(examples + "CLIENTS.CSV", "CLIENTS.CSV");
    label::open_merge_file("clients.csv");
    ASSERT_TRUE(label::data_file_utf8());
    // Field names are not switched on here, so the header row counts as a record before the 10000
    // clients.
    EXPECT_EQ(label::data_record_count(), 10001);
    EXPECT_EQ(field(1), "Name"); // no byte-order mark in front
    for (long r = 1; r <= 10001; ++r) {
        ASSERT_EQ(label::field_count(), 7) << "record " << r;
        // These three bytes are U+FFFD, the replacement character; finding them would mean that
        // some text had not been decoded as UTF-8.
        for (int f = 1; f <= 7; ++f)
            ASSERT_EQ(field(f).find("\xEF\xBF\xBD"), std::string::npos)
                << "record " << r << " field " << f;
        label::read_record();
    }
    // The literal is split after \xB1 so that C++ does not take the following e as another hex
    // digit.
    EXPECT_EQ(field(1), "Zo\xC3\xAB Ib\xC3\xA1\xC3\xB1"
                        "ez-M\xC3\xBCller");
    EXPECT_EQ(field(2), "Widgets \"R\" Us");
}

TEST_F(Examples, TheClientOptionsNameTheFieldsByTheHeaderRow) {
    for (const char* name : {"CLIENTS.CSV", "CLIENTS.$Y$"})
        std::filesystem::copy_file(examples + name, name);
    label::set_text(settings().options_file, "CLIENTS.$Y$");
    label::load_options();
    // The name of the data file comes from the options just loaded, which is why both files were
    // copied first.
    label::open_merge_file(settings().data_file);
    ASSERT_TRUE(label::data_file_open());
    EXPECT_EQ(label::data_record_count(), 10000); // the header is no address
    EXPECT_NE(field(1), "Name");
    char32_t line[38];
    label::expand_line(line, settings().label_block[3].data, 37);
    // The stored line refers to its columns by header name. Comparing it with fields 5, 6 and 7 by
    // number shows that each name found its column.
    EXPECT_EQ(label_test::utf8(line), field(5) + ", " + field(6) + "  " + field(7));
    label::expand_line(line, settings().label_block[0].data, 37);
    EXPECT_EQ(label_test::utf8(line), field(1));
}

} // namespace
