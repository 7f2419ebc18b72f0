#include "label/print_charset.hpp"

#include "host/cp437.hpp"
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

bool write_in_charset(const PrintSink& out, PrintCharset charset, const char* data,
                      std::size_t size) {
    if (charset == PrintCharset::cp437)
        return out(data, size);
    char utf8[3 * 256];
    while (size > 0) {
        std::size_t take = size < 256 ? size : 256;
        std::size_t n = 0;
        for (std::size_t i = 0; i < take; ++i) {
            auto code = static_cast<unsigned char>(data[i]);
            if (code < 0x80)
                utf8[n++] = static_cast<char>(code);
            else
                n += static_cast<std::size_t>(host::cp437_to_utf8(code, utf8 + n));
        }
        if (!out(utf8, n))
            return false;
        data += take;
        size -= take;
    }
    return true;
}

} // namespace label
