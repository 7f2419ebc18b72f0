#include "label/print_charset.hpp"

#include "host/cp437.hpp"
#include "host/dos_file.hpp"
#include "host/environment.hpp"
#include "label/merge_file.hpp"

#include <strings.h>

namespace label {

PrintCharset print_charset(bool via_text_filter) {
    if (via_text_filter)
        return PrintCharset::utf8;
    if (const char* chosen = host::environment_value("PELTAR_CHARSET")) {
        if (::strcasecmp(chosen, "UTF-8") == 0 || ::strcasecmp(chosen, "UTF8") == 0)
            return PrintCharset::utf8;
        if (::strcasecmp(chosen, "CP437") == 0)
            return PrintCharset::cp437;
    }
    return data_file_utf8() ? PrintCharset::utf8 : PrintCharset::cp437;
}

bool write_in_charset(host::DosFile& destination, PrintCharset charset, const char* data,
                      std::size_t size) {
    if (charset == PrintCharset::cp437)
        return destination.write(data, size);
    char out[3 * 256];
    while (size > 0) {
        std::size_t take = size < 256 ? size : 256;
        std::size_t n = 0;
        for (std::size_t i = 0; i < take; ++i) {
            auto code = static_cast<unsigned char>(data[i]);
            if (code < 0x80)
                out[n++] = static_cast<char>(code);
            else
                n += static_cast<std::size_t>(host::cp437_to_utf8(code, out + n));
        }
        if (!destination.write(out, n))
            return false;
        data += take;
        size -= take;
    }
    return true;
}

} // namespace label
