// UTF-8 at the edges: checking that a file is UTF-8 in one pass, a block at
// a time, decoding it into Unicode as it is read, and encoding a character.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The state of a check that runs over a file block by block; a character
// may be split between two blocks.
struct Utf8Check {
    int pending = 0;           // continuation bytes still to come
    unsigned char low = 0x80;  // the range the next continuation byte must lie in
    unsigned char high = 0xBF; // (narrower after E0, ED, F0 and F4)
    bool valid = true;
    bool high_bytes = false; // a byte above 127 was seen
};

void utf8_check(Utf8Check& check, const unsigned char* data, std::size_t size);
// True when everything checked was whole, well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF) and held a byte above 127.
bool utf8_check_passed(const Utf8Check& check);

struct Utf8Decoder {
    char32_t code = 0;
    int pending = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

// Feeds one byte and writes into out the characters it completes, returning
// how many (0 to 2). A broken sequence gives U+FFFD and the byte is then
// taken afresh.
int utf8_decode_unicode(Utf8Decoder& decoder, unsigned char byte, char32_t out[2]);
// Ends the text: a character left unfinished gives U+FFFD.
int utf8_finish_unicode(Utf8Decoder& decoder, char32_t out[1]);

// Writes the UTF-8 of a character (U+FFFD for one above U+10FFFF or a
// surrogate) and returns its length, 1 to 4.
int utf8_encode(char32_t c, char out[4]);
void utf8_append(std::string& text, char32_t c);

} // namespace host
