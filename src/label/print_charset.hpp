// The encoding printed text goes out in. Record text is Unicode; a
// destination gets it as code page 437 bytes (what label printers of that
// era take, "?" for a character the code page lacks) or as UTF-8. Printer
// codes (set-up, reset and prefix lines) are bytes and go out as they are.
#pragma once

#include <cstddef>

namespace label {

enum class PrintCharset { cp437, utf8 };

// The most bytes one character takes in either charset (UTF-8's four).
inline constexpr int max_character_bytes = 4;

// The charset the user chose for every run (PELTAR_CHARSET: "CP437" or
// "UTF-8", in any case); any other text, or none, leaves the choice to each
// run.
void choose_print_charset(const char* name);

// The charset for a print run: UTF-8 when the job is typeset (the
// typesetter takes UTF-8); otherwise the one the user chose; otherwise UTF-8
// when the data file was read as UTF-8, and code page 437 when not.
PrintCharset print_charset(bool typeset);

// Writes one character in the charset into out (room for
// max_character_bytes) and returns the bytes written.
std::size_t encode_character(PrintCharset charset, char32_t c, char* out);

// Writes length characters of text in the charset into out (room for
// max_character_bytes each) and returns the bytes written.
std::size_t encode_text(PrintCharset charset, const char32_t* text, std::size_t length,
                        char* out);

} // namespace label
