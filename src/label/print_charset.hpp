// The encoding printed text goes out in. Inside, everything is code page
// 437; a destination gets those bytes as they are (what label printers of
// that era take) or their UTF-8.
#pragma once

#include <cstddef>
#include <functional>

namespace label {

enum class PrintCharset { cp437, utf8 };

// The charset the user chose for every run (PELTAR_CHARSET: "CP437" or
// "UTF-8", in any case); any other text, or none, leaves the choice to each
// run.
void choose_print_charset(const char* name);

// The charset for a print run: UTF-8 when the job is typeset (the
// typesetter takes UTF-8); otherwise the one the user chose; otherwise UTF-8
// when the data file was read as UTF-8, and code page 437 when not.
PrintCharset print_charset(bool typeset);

// Where printed text goes; false when it cannot take it.
using PrintSink = std::function<bool(const char* data, std::size_t size)>;

// Writes text to the sink in the charset: for UTF-8 every byte of 80h-FFh
// becomes the UTF-8 of its code page 437 character, and every other byte,
// control codes included, passes unchanged. False on a failed write.
bool write_in_charset(const PrintSink& out, PrintCharset charset, const char* data,
                      std::size_t size);

} // namespace label
