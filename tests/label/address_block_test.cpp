// Address lines expanded against the record in hand, the address windows,
// and the editors moving between lines while the record changes.
#include "label_fixture.hpp"

#include "label/address_block.hpp"
#include "label/private/line_fit.hpp"
#include "screen/primitives.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using label::settings;
using label_test::LabelTest;
namespace keys = host::keys;

// An address line's expansion (as UTF-8), and a printer string's bytes.
std::string expand(const char* source, int limit = 80) {
    // A writable copy is needed because expand_line trims the line it is given in place. Sources
    // must stay below 128 bytes.
    char in[128];
    char32_t out[128];
    std::strcpy(in, source);
    label::expand_line(out, in, limit);
    return label_test::utf8(out);
}

std::string codes(const char* source, label::PrintCharset fields_in = label::PrintCharset::cp437) {
    // Room for four bytes for each of the 80 characters, and the terminator.
    char in[128], out[4 * 80 + 1];
    std::strcpy(in, source);
    label::expand_codes(out, in, 80, fields_in);
    return out;
}

class AddressBlock : public LabelTest {};

TEST_F(AddressBlock, ExpandsFieldReferencesAndEscapes) {
    open_data("Smith,John,12 Main St\n");
    // References below 1 or past the last field give nothing, and an unclosed one takes the rest
    // of the line. A numeric escape takes all the digits that follow and keeps the low byte: \x1bE
    // is 0x1BE, giving 0xBE, and \2555 is 2555 - 9 * 256 = 251, or 0xFB. A blank ends the digits
    // but is itself kept. ^@ yields a zero, which ends the string. Expected values such as "\x1b"
    // "E" are split so that C++ does not read the E as another hex digit.
    struct Case {
        const char* source;
        std::string expanded;
    } cases[] = {
        {"<2> <1>", "John Smith"},
        {"Dear <2>:", "Dear John:"},
        {"<4>", ""},
        {"<0>x<-1>y< 3 >", "xy12 Main St"},
        {"<>after", "after"},
        {"<1 and the rest", "Smith"},
        {"\\<1>", "<1>"},
        {"^[E", "\x1b"
                "E"},
        {"^m^M", "\r\r"},
        {"\\27E", "\x1b"
                  "E"},
        {"\\x1bE", "\xbe"},
        {"\\x1b E", "\x1b E"},
        {"\\X41\\x4a", "AJ"},
        {"\\2555", "\xfb"},
        {"\\\\ \\^ \\xg", "\\ ^ xg"},
        {"end^", "end"},
        {"end\\", "end"},
        {"cut^@here", "cut"},
        {"  leading kept   ", "  leading kept"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(c.source), c.expanded) << "source: " << c.source;
}

TEST_F(AddressBlock, CutsAtTheLimitAndTrimsTheStoredLine) {
    open_data("A very long first field indeed,x\n");
    // The limit counts literal text and field text together: the bracket and nine characters of
    // the field make ten.
    EXPECT_EQ(expand("[<1>]", 10), "[A very lo");
    char stored[41] = "Text   \t";
    char32_t out[41];
    // The return value is the length of the expansion. The trailing blanks and the tab are removed
    // from the stored line too, not just from the output.
    EXPECT_EQ(label::expand_line(out, stored, 37), 4);
    EXPECT_STREQ(stored, "Text");
    label::reset_merge_file();
    EXPECT_EQ(expand("<1>-<2>"), "-"); // an empty field table: references vanish
}

TEST_F(AddressBlock, NamesAFieldByTheHeaderRecordInAnyCase) {
    // With YES set before the file is opened, the first record supplies the names and the second
    // is the one in hand, so <2> is Kraków and not City.
    label::set_text(settings().field_names, "YES");
    open_data(label_test::bytes(u8"Name,City,Zip Code,Größe\nAnn,Kraków,30-001,XL\n"));
    // A name has to match in full: <Zip> does not find "Zip Code" and vanishes like the unknown
    // <Country>. Blanks around a name are ignored, and an unclosed name still resolves.
    struct Case {
        const char* source;
        std::string expanded;
    } cases[] = {
        {"<City>", label_test::bytes(u8"Kraków")},
        {"<city>, <ZIP CODE>", label_test::bytes(u8"Kraków, 30-001")},
        {"<  Zip Code >", "30-001"},
        {"<GR\x99\xE1" "E>", "XL"}, // GRÖßE, typed in code page 437
        {"<2>", label_test::bytes(u8"Kraków")},
        {"<Country>|<Zip>|<Name", "||Ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.source), c.expanded) << "source: " << c.source;

    // Without the setting the names are a record like any other.
    label::set_text(settings().field_names, "NO");
    open_data("Name,City\nAnn,Kraków\n");
    EXPECT_EQ(expand("<City>|<2>"), "|City");
}

TEST_F(AddressBlock, ALineReadOnceForARunExpandsAsTheLineItselfOnEveryRecord) {
    // Read once on the first record, used on records of other shapes:
    // fewer fields, a field past the label line, a header's names.
    label::set_text(settings().field_names, "YES");
    open_data(label_test::bytes(u8"Name,City,Zip\nSmith,Kraków,30-001\nA\n") +
              std::string(45, 'w') + ",x,y\n");
    const char* const sources[] = {
        "<1>", "<2> <1>", "<4>", "<0>x<-1>y< 3 >", "<>after", "<1 and the rest", "\\<1>",
        "^[E<1>", "\\27E", "\\x1b E", "cut^@here<1>", "  leading kept   ", "<City>, <ZIP>",
        "[<Name>]   <3>", "<3><3><3><3><3>", "end^",
    };
    for (const char* source : sources) {
        // Each way of reading gets its own copy, because reading can trim the line and the two
        // copies are compared at the end.
        char stored[41], read_once[41];
        label::set_text(stored, source);
        label::set_text(read_once, source);
        label::CompiledLine line;
        label::compile_line(line, read_once);
        // The line is compiled before the rewind and then used for three records, so the compiled
        // form must hold references and not the text of whichever record was in hand.
        label::rewind_merge_file();
        for (int record = 1; record <= 3; ++record) {
            label::read_record();
            char32_t direct[41], compiled[41];
            label::LineFit want = label::label_line(direct, stored, true);
            label::LineFit got = label::label_line(compiled, line);
            EXPECT_EQ(label_test::utf8(compiled), label_test::utf8(direct))
                << source << " on record " << record;
            // The field of 45 characters cannot fit a buffer of 40 and a terminator, so both ways
            // have to agree on how the line was cut as well as on its text.
            EXPECT_EQ(got.length, want.length) << source << " on record " << record;
            EXPECT_EQ(got.whole, want.whole) << source << " on record " << record;
        }
        EXPECT_STREQ(read_once, stored) << "trimmed alike: " << source;
    }
}

TEST_F(AddressBlock, TheWindowShowsANameTheHeaderLacksAsNothingAtOnce) {
    label::set_text(settings().field_names, "YES");
    open_data("Name,City\nAnn,Boston\n");
    label::set_text(settings().label_block[1].data, "<City>");
    host::headless_type("<Town>\r");
    host::headless_push(keys::Esc);
    label::edit_address_lines();
    EXPECT_STREQ(settings().label_block[0].data, "<Town>");
    EXPECT_EQ(row(6, 41, 77), std::string(37, ' '));
    EXPECT_EQ(row(7, 41, 46), "Boston");
}

TEST_F(AddressBlock, LabelWindowsShowReferencesInManualEntryAndFieldsWithAFile) {
    label::set_text(settings().label_block[0].prefix, "^[E");
    label::paint_label_windows();
    EXPECT_EQ(row(5, 4, 15), "Prefix Lines");
    EXPECT_EQ(row(5, 43, 55), "Address Lines");
    EXPECT_EQ(row(6, 2, 4), "^[E");
    EXPECT_EQ(row(6, 41, 43), "<1>");
    open_data(label_test::bytes(u8"Łukasz Żółć,1 Elm St\n"));
    label::paint_label_windows();
    // Ł is not in code page 437, so the row is read back as UTF-8. The columns count characters,
    // 11 here, and not bytes.
    EXPECT_EQ(host::headless_utf8(6, 41, 51), label_test::bytes(u8"Łukasz Żółć"));
    EXPECT_EQ(row(7, 41, 48), "1 Elm St");
}

TEST_F(AddressBlock, EnvelopeWindowsShowTheDataParts) {
    // SetUp has already started label mode. Starting again resets the settings and the merge file,
    // so it has to come before either is filled.
    start(label::Mode::envelope);
    label::set_text(settings().envelope_block[0].from_data, "Acme Corp");
    open_data("Bob Jones\n");
    label::paint_envelope_windows();
    EXPECT_EQ(row(5, 4, 25), "'From' Address: (Data)");
    EXPECT_EQ(row(5, 43, 62), "'To' Address: (Data)");
    EXPECT_EQ(row(6, 2, 10), "Acme Corp");
    EXPECT_EQ(row(6, 41, 49), "Bob Jones");
}

TEST_F(AddressBlock, EditorMovesDownAndUpAroundTheFiveLines) {
    // Enter on 1, Down on 2, three more Enters wrap to line 1, Up wraps to 5.
    host::headless_push({keys::Enter, keys::Down, keys::Enter, keys::Enter, keys::Enter});
    host::headless_push({keys::Up});
    host::headless_type("Z");
    // The script ends inside the editor: the screen shows it at work.
    EXPECT_THROW(label::edit_address_lines(), host::HeadlessKeysExhausted);
    EXPECT_STREQ(settings().label_block[4].data, "Z");
    // While the lines are edited this title takes the place of "Address Lines".
    EXPECT_EQ(row(5, 43, 60), "To Address: (Data)");
    EXPECT_EQ(row(10, 41, 43), "Z  "); // overwrite mode: the first key replaces
    EXPECT_EQ(host::headless_attr(6, 41), static_cast<unsigned>(screen::intense_attr()));
}

TEST_F(AddressBlock, TypingThe37thCharacterMovesToTheNextLine) {
    host::headless_type(std::string(37, 'p'));
    host::headless_type("q");
    host::headless_push(keys::Esc);
    label::edit_prefix_lines();
    EXPECT_EQ(std::string(settings().label_block[0].prefix), std::string(37, 'p'));
    EXPECT_STREQ(settings().label_block[1].prefix, "q");
    EXPECT_EQ(row(12, 55, 67), "Esc When Done");
}

TEST_F(AddressBlock, EnvelopeEditorTabsBetweenDataAndPrefixParts) {
    start(label::Mode::envelope);
    host::headless_type("Acme\r");
    host::headless_push(keys::Tab);
    host::headless_type("^[4");
    EXPECT_THROW(label::edit_from_address(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(5, 20, 27), "(Prefix)");
    EXPECT_EQ(row(7, 2, 4), "^[4"); // prefix parts as stored
    // The first pass ended by an exception, yet what was typed is already in the settings, and
    // this second pass must leave it there.
    host::headless_push({keys::Tab, keys::Esc});
    label::edit_from_address();
    EXPECT_STREQ(settings().envelope_block[0].from_data, "Acme");
    EXPECT_STREQ(settings().envelope_block[1].from_prefix, "^[4");
}

TEST_F(AddressBlock, RecordKeysWhileEditingShowOtherRecordsExpanded) {
    start(label::Mode::envelope);
    open_data("Ann\nBob\n");
    // PgDn ends the edit; the next pass shows the lines expanded for Bob.
    host::headless_push({keys::PgDn});
    host::headless_push({keys::Esc});
    label::edit_to_address();
    EXPECT_EQ(label::merge_file().current, 2);
    EXPECT_EQ(row(6, 41, 43), "Bob");
    EXPECT_STREQ(settings().envelope_block[0].to_data, "<1>"); // the stored line stays
}

TEST_F(AddressBlock, AfterTheFileIsClosedTheEnvelopeEditorsStillExpandTheLastRecord) {
    start(label::Mode::envelope);
    open_data("Ann\n");
    // Closing keeps the fields of the last record, whereas reset_merge_file empties them. That is
    // why the editor can still expand <1> to Ann below.
    label::close_merge_file(); // as " Manual Input" does
    label::paint_envelope_windows();
    EXPECT_EQ(row(6, 41, 43), "<1>"); // the window shows what is stored
    // Down leaves line 1; the next pass shows it expanded from the fields kept.
    host::headless_push(keys::Down);
    EXPECT_THROW(label::edit_to_address(), host::HeadlessKeysExhausted);
    EXPECT_EQ(row(6, 41, 43), "Ann");
}

TEST_F(AddressBlock, AnOverlongLineFromAFileStaysInsideItsWindow) {
    // Forty characters are three more than columns 2 to 38 can show. The two columns after them
    // must stay blank, or the text would run towards the address window.
    label::set_text(settings().label_block[0].prefix, std::string(40, 'w').c_str());
    label::paint_label_windows();
    EXPECT_EQ(row(6, 2, 38), std::string(37, 'w'));
    EXPECT_EQ(row(6, 39, 40), "  ");
}

} // namespace
