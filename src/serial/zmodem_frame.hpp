// ZModem on the wire: headers (hex, binary with CRC-16, binary with
// CRC-32), data subpackets and ZDLE escaping, written into buffers and read
// back by a reader that is fed the received bytes as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace serial {

inline constexpr unsigned char zpad = '*';
inline constexpr unsigned char zdle = 0x18; // also CAN
inline constexpr unsigned char zbin = 'A';
inline constexpr unsigned char zhex = 'B';
inline constexpr unsigned char zbin32 = 'C';

// Frame types.
enum ZFrame : unsigned char {
    zrqinit = 0,
    zrinit = 1,
    zsinit = 2,
    zack = 3,
    zfile = 4,
    zskip = 5,
    znak = 6,
    zabort = 7,
    zfin = 8,
    zrpos = 9,
    zdata = 10,
    zeof = 11,
    zferr = 12,
    zcrc = 13,
    zchallenge = 14,
    zcompl = 15,
    zcan = 16,
    zfreecnt = 17,
    zcommand = 18,
    zstderr = 19,
};

// How a data subpacket ends: ZCRCE end of frame (a header follows), ZCRCG
// more follows, no answer; ZCRCQ more follows, answer ZACK; ZCRCW answer
// ZACK and wait.
inline constexpr unsigned char zcrce = 'h';
inline constexpr unsigned char zcrcg = 'i';
inline constexpr unsigned char zcrcq = 'j';
inline constexpr unsigned char zcrcw = 'k';

// ZRINIT flags (header byte ZF0, the last of the four).
inline constexpr unsigned char canfdx = 0x01;  // full duplex
inline constexpr unsigned char canovio = 0x02; // receives while it writes to disk
inline constexpr unsigned char canfc32 = 0x20; // CRC-32
inline constexpr unsigned char escctl = 0x40;  // wants every control character escaped

// The four bytes after a header's type: flags ZF3 ZF2 ZF1 ZF0, or a
// position, least significant byte first.
struct ZHeader {
    unsigned char type = 0;
    unsigned char bytes[4] = {};
    unsigned char encoding = zhex; // zhex, zbin or zbin32, as it came
};
ZHeader zheader_at(unsigned char type, std::uint32_t position);
ZHeader zheader_flags(unsigned char type, unsigned char zf0, unsigned char zf1 = 0);
inline std::uint32_t zheader_position(const ZHeader& h) {
    return static_cast<std::uint32_t>(h.bytes[0]) | static_cast<std::uint32_t>(h.bytes[1]) << 8 |
           static_cast<std::uint32_t>(h.bytes[2]) << 16 |
           static_cast<std::uint32_t>(h.bytes[3]) << 24;
}
inline unsigned char zheader_zf0(const ZHeader& h) {
    return h.bytes[3];
}

// The largest subpacket either side sends or takes.
inline constexpr int zmodem_max_subpacket = 8192;

// Appends a frame to out. Hex headers end in CR LF and, but for ZACK and
// ZFIN, XON. escape_controls escapes every control character, as a far end
// asks for with ESCCTL.
void zmodem_put_hex_header(std::string& out, const ZHeader& header);
void zmodem_put_binary_header(std::string& out, const ZHeader& header, bool crc32,
                              bool escape_controls);
void zmodem_put_subpacket(std::string& out, const unsigned char* data, std::size_t size,
                          unsigned char frame_end, bool crc32, bool escape_controls);

// What the reader found.
enum class ZEvent {
    none,       // every byte given was taken; nothing complete yet
    header,     // reader.header holds it
    data,       // a subpacket: reader.data, reader.size, reader.frame_end
    bad_header, // a header whose check or hex digits were wrong
    bad_data,   // a subpacket whose check or escapes were wrong
    data_too_long,
    cancelled, // five CANs in a row: the far end gave up
};

struct ZmodemReader {
    enum class Phase { hunting, header, data };
    Phase phase = Phase::hunting;
    int pads = 0; // ZPADs seen while hunting
    int cans = 0; // CANs in a row, in any phase
    bool escaped = false;
    // The header being read: its encoding and the bytes (decoded) so far.
    unsigned char encoding = 0;
    unsigned char raw[16] = {};
    int raw_count = 0;
    int eol_left = 0; // line-end bytes after a hex header still to pass over
    ZHeader header;
    // The subpacket being read.
    bool data_crc32 = false;
    int check_left = -1; // check bytes still due after the frame end, -1 before it
    unsigned char check[4] = {};
    unsigned char frame_end = 0;
    bool delivered = false; // data holds a subpacket given out; the next starts afresh
    int size = 0;
    unsigned char data[zmodem_max_subpacket];
};

void zmodem_reader_reset(ZmodemReader& reader);
// After a header that carries data (ZFILE, ZDATA, ZSINIT): the next bytes
// are its subpackets, checked by CRC-32 when the header came as one.
void zmodem_expect_data(ZmodemReader& reader, bool crc32);
// Back to hunting for a header, dropping any subpacket half read.
void zmodem_hunt(ZmodemReader& reader);
// Takes bytes until an event completes; *used says how many were taken.
ZEvent zmodem_feed(ZmodemReader& reader, const unsigned char* bytes, std::size_t count,
                   std::size_t* used);

// The cancel sequence: eight CANs, then ten backspaces to rub them out on a
// far end that took them as typing.
extern const unsigned char zmodem_cancel_sequence[18];

} // namespace serial
