#include "label/settings.hpp"

#include <cstdint>
#include <cstring>

namespace label {

namespace {
Settings the_settings;
}

Settings& settings() {
    return the_settings;
}

void set_text(char* field, int size, const char* text) {
    if (size <= 0)
        return;
    if (!text)
        text = "";
    std::size_t n = std::strlen(text);
    if (n > static_cast<std::size_t>(size - 1))
        n = static_cast<std::size_t>(size - 1);
    std::memmove(field, text, n);
    field[n] = '\0';
}

void reset_settings(Mode mode) {
    Settings& s = the_settings;
    std::memset(&s, 0, sizeof s);
    s.mode = mode;
    set_text(s.options_file, "PELTAR.$Y$");
    set_text(s.printer_destination, "LPT1");

    LabelSettings& l = s.labels;
    set_text(l.paglen, "60");
    set_text(l.topmar, "1");
    set_text(l.leftmar, "5");
    set_text(l.hbl, "6");
    set_text(l.wbl, "40");
    set_text(l.noacross, "2");
    set_text(l.noupdown, "10");
    set_text(l.copies, "1");
    set_text(l.pause, "NO");

    EnvelopeSettings& e = s.envelopes;
    set_text(e.height, "0");
    set_text(e.fmtopmar, "1");
    set_text(e.totopmar, "7");
    set_text(e.fmlmar, "1");
    set_text(e.tolmar, "40");
    set_text(e.copies, "1");
    set_text(e.pause, "YES");

    set_text(s.field_names, "NO");
    s.label_page = default_label_page();
    s.envelope_page = default_envelope_page();

    static const char* const field_refs[address_lines] = {"<1>", "<2>", "<3>", "<4>", "<5>"};
    for (int i = 0; i < address_lines; ++i) {
        set_text(s.label_block[i].data, field_refs[i]);
        set_text(s.envelope_block[i].to_data, field_refs[i]);
    }
}

} // namespace label
