// The character set of the merge data file: judged from its bytes while its
// records are counted, or named by the user (any set iconv knows that keeps
// ASCII as it is), and the records' bytes decoded from it into Unicode.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace label {

enum class DataCharset { utf8, windows_1252, cp437, named };

// What the count learns of the text, 64 bytes at a time.
struct TextCheck {
    bool valid = true;       // well-formed UTF-8 so far
    bool high_bytes = false; // a byte of 80h or above was seen
    // Continuation bytes the last chunk's lead bytes still need, as bits of
    // the next chunk, and whether its first byte follows E0h, EDh, F0h or
    // F4h (bits 0 to 3), which narrow the range it must lie in.
    std::uint64_t needed = 0;
    unsigned narrowed = 0;
    // Once the text is not UTF-8: its upper bytes that read as letters in
    // Windows-1252 (mostly C0h-FFh) and as code page 437's accented letters
    // (80h-A5h).
    long windows_1252_letters = 0;
    long cp437_letters = 0;
};

// After the last chunk: UTF-8 when the text was whole, well-formed UTF-8 with
// a byte above 127 in it; else Windows-1252 when more of its upper bytes read
// as that set's letters than as code page 437's accented letters; else code
// page 437.
DataCharset judge_charset(const TextCheck& check);

struct IconvClose {
    void operator()(void* cd) const;
};
using IconvHandle = std::unique_ptr<void, IconvClose>;

// True when a character set's name is UTF-8's ("UTF-8" or "UTF8", in any
// case).
bool names_utf8(const char* name);

// A converter from the named set into Unicode, or none when iconv knows no
// such set or it does not keep the bytes of ASCII as they are (UTF-16, for
// one), since commas, quotes and line ends are found byte by byte.
IconvHandle open_named_charset(const char* name);

// Decodes a record's bytes into at most capacity characters and returns how
// many. Bytes no character answers to become U+FFFD. Code page 437's codes
// below 80h stay the control codes they are in data.
int decode_text(DataCharset charset, void* named, const unsigned char* bytes, std::size_t size,
                char32_t* out, int capacity);

} // namespace label
