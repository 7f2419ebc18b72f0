// What reaches the printer in which encoding: record text as code page 437
// bytes ("?" for what it lacks), or as UTF-8 when the data came as UTF-8 or
// PELTAR_CHARSET asks for it, columns counted by characters either way;
// printer codes as the bytes they are. (A job through the text filter always
// gets UTF-8: print_destination_test.)
#include "label_fixture.hpp"

#include "host/cp437.hpp"
#include "label/data_charset.hpp"
#include "label/print_charset.hpp"
#include "label/printing.hpp"

#include <gtest/gtest.h>


namespace {

using label::settings;
using label_test::blanks;
using label_test::bytes;
using label_test::crlf;
using label_test::LabelTest;
namespace keys = host::keys;

class PrintCharset : public LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        label::choose_print_charset(nullptr);
        label::LabelSettings& l = settings().labels;
        for (auto [field, value] : {std::pair{l.paglen, "0"},
                                    {l.hbl, "1"},
                                    {l.noupdown, "1"},
                                    {l.wbl, "10"},
                                    {l.leftmar, "0"},
                                    {l.topmar, "0"}})
            label::set_text(field, label::number_capacity + 1, value);
        label::set_text(settings().label_preprt, "\\x1b\\128");
    }
    void TearDown() override {
        label::choose_print_charset(nullptr);
        LabelTest::TearDown();
    }
    // One page, two labels across: the set-up string, then one line.
    static std::string page(const std::string& setup, const std::string& first, int width,
                            const std::string& second) {
        return setup + first + blanks(10 - width) + second + crlf() + "\f";
    }
    static void print_run() {
        host::headless_push({keys::Enter, keys::Enter});
        label::print_label_run();
    }
};

TEST_F(PrintCharset, Utf8DataIsPrintedAsUtf8AndAlignedByCharacters) {
    open_data("M\xC3\xBCller\r\nZo\xC3\xAB");
    print_run();
    EXPECT_EQ(printed(), page("\x1b\x80", "M\xC3\xBCller", 6, "Zo\xC3\xAB"));
}

TEST_F(PrintCharset, EveryLetterOfPolishCzechTurkishAndGreekNamesReachesAUtf8File) {
    // One label across, as wide as the longest name; each name printed as it
    // was written, its line padded by characters.
    label::set_text(settings().labels.noacross, label::number_capacity + 1, "1");
    label::set_text(settings().labels.wbl, label::number_capacity + 1, "40");
    label::set_text(settings().labels.noupdown, label::number_capacity + 1, "4");
    label::set_text(settings().label_block[0].prefix, "^[E\\xAB");
    const std::string names[] = {
        bytes(u8"Łukasz Żółć"),
        bytes(u8"Jiří Dvořák Šťastný"),
        bytes(u8"Çağlar Işık İzmir"),
        bytes(u8"Αλέξανδρος Παπαδόπουλος"),
    };
    std::string data;
    for (const std::string& name : names)
        data += name + ",Krak\xC3\xB3w\r\n";
    open_data(data);
    print_run();
    std::string expected = "\x1b\x80";
    for (const std::string& name : names)
        expected += "\x1b" "E\xAB" + name + crlf();
    EXPECT_EQ(printed(), expected + "\f");
}

TEST_F(PrintCharset, CodePage437OutputReplacesOnlyWhatItLacks) {
    label::choose_print_charset("CP437");
    label::set_text(settings().labels.wbl, label::number_capacity + 1, "12");
    open_data(bytes(u8"Łódź é€\r\nαβγδεζηθικλμνξο\r\n"));
    print_run();
    // Łódź é€ and the Greek alphabet cut at eleven characters: code page
    // 437 has ó, é, α, δ and ε (its ß and µ are not β and μ); the rest are "?".
    EXPECT_EQ(printed(), "\x1b\x80?\xA2"
                         "d? \x82?" +
                             blanks(12 - 7) + "\xE0??\xEB\xEE??????" + crlf() + "\f");
}

TEST_F(PrintCharset, EachWayOfChoosingTheCharset) {
    const std::string utf8 = page("\x1b\x80", "M\xC3\xBCller", 6, "Zo\xC3\xAB");
    const std::string cp437 = page("\x1b\x80", "M\x81ller", 6, "Zo\x89");
    struct Case {
        const char* what;
        std::string data;
        const char* chosen; // as PELTAR_CHARSET names it
        std::string expected;
    } cases[] = {
        {"UTF-8 data", "M\xC3\xBCller\nZo\xC3\xAB\n", nullptr, utf8},
        {"code page 437 data", "M\x81ller\nZo\x89\n", nullptr, cp437},
        {"chosen UTF-8", "M\x81ller\nZo\x89\n", "utf-8", utf8},
        {"chosen code page 437", "M\xC3\xBCller\nZo\xC3\xAB\n", "CP437", cp437},
        {"unknown name", "M\x81ller\nZo\x89\n", "latin1", cp437},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        label::choose_print_charset(c.chosen);
        open_data(c.data);
        print_run();
        EXPECT_EQ(printed(), c.expected);
    }
}

// Runs of ASCII are taken many characters at a time: every character comes
// out as one at a time would give it, wherever a letter beyond ASCII (or
// the end) falls in the run, both ways.
TEST(TextCoding, RunsOfAsciiAroundALetterBeyondItComeOutWhole) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t letter = 0; letter <= length; ++letter) {
            std::u32string text;
            for (std::size_t i = 0; i < length; ++i)
                text += i == letter ? U'\u0142' : static_cast<char32_t>('a' + i % 26);
            for (auto charset : {label::PrintCharset::utf8, label::PrintCharset::cp437}) {
                std::string one_by_one;
                for (char32_t c : text) {
                    char bytes[label::max_character_bytes];
                    one_by_one.append(bytes, label::encode_character(charset, c, bytes));
                }
                std::string encoded(text.size() * label::max_character_bytes, '\0');
                encoded.resize(label::encode_text(charset, text.data(), text.size(), encoded.data()));
                ASSERT_EQ(encoded, one_by_one) << length << " " << letter;

                // And back: UTF-8 as it was, code page 437 with its "?".
                auto from = charset == label::PrintCharset::utf8 ? label::DataCharset::utf8
                                                                 : label::DataCharset::cp437;
                std::u32string decoded(encoded.size() + 1, U'\0');
                decoded.resize(static_cast<std::size_t>(label::decode_text(
                    from, nullptr, reinterpret_cast<const unsigned char*>(encoded.data()),
                    encoded.size(), decoded.data(), static_cast<int>(decoded.size()))));
                std::u32string expected = text;
                if (charset == label::PrintCharset::cp437 && letter < length)
                    expected[letter] = U'?';
                ASSERT_TRUE(decoded == expected) << length << " " << letter;
            }
        }
    }
}

} // namespace
