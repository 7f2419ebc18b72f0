#include "label/print_charset.hpp"

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "label/merge_file.hpp"

#include <strings.h>

#include <optional>

namespace label {

namespace {

std::optional<PrintCharset> chosen;

} // namespace

void choose_print_charset(const char* name) {
    chosen.reset();
    if (name && (::strcasecmp(name, "UTF-8") == 0 || ::strcasecmp(name, "UTF8") == 0))
        chosen = PrintCharset::utf8;
    else if (name && ::strcasecmp(name, "CP437") == 0)
        chosen = PrintCharset::cp437;
}

PrintCharset print_charset(bool typeset) {
    if (typeset)
        return PrintCharset::utf8;
    if (chosen)
        return *chosen;
    return data_file_utf8() ? PrintCharset::utf8 : PrintCharset::cp437;
}

std::size_t encode_character(PrintCharset charset, char32_t c, char* out) {
    if (charset == PrintCharset::utf8)
        return static_cast<std::size_t>(host::utf8_encode(c, out));
    int code = host::cp437_from_unicode(c);
    out[0] = static_cast<char>(code < 0 ? '?' : code);
    return 1;
}

std::size_t encode_text(PrintCharset charset, const char32_t* text, std::size_t length, char* out) {
    char* at = out;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c < 0x80) // the same byte in either charset
            *at++ = static_cast<char>(c);
        else
            at += encode_character(charset, c, at);
    }
    return static_cast<std::size_t>(at - out);
}

} // namespace label
