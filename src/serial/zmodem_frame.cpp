// ZModem headers and subpackets, written and read.
#include "serial/zmodem_frame.hpp"

#include "serial/transfer_crc.hpp"

#include <array>
#include <cstring>

namespace serial {

// Eight CANs, three more than zmodem_feed needs in a row to report a cancel, then ten backspaces.
const unsigned char zmodem_cancel_sequence[18] = {24, 24, 24, 24, 24, 24, 24, 24, 8,
                                                  8,  8,  8,  8,  8,  8,  8,  8,  8};

namespace {

constexpr unsigned char xon = 0x11;
constexpr unsigned char xoff = 0x13;
constexpr unsigned char zrub0 = 'l'; // an escaped 7Fh
constexpr unsigned char zrub1 = 'm'; // an escaped FFh

// Which bytes go out escaped: ZDLE itself, and DLE, XON and XOFF with and
// without their eighth bit, which modems, relays and flow control act on.
// With escape_controls, every control character of either half too.
struct EscapeTable {
    std::array<bool, 256> always{};
    std::array<bool, 256> controls{};
};
constexpr EscapeTable escape_table = [] {
    EscapeTable t{};
    for (unsigned char c : {0x10, 0x11, 0x13, 0x18, 0x90, 0x91, 0x93, 0x98})
        t.always[c] = true;
    // Bits 5 and 6 are both clear in 00h to 1Fh and 80h to 9Fh. 7Fh and FFh fail this test;
    // put_escaped gives them codes of their own, since 7Fh with bit 6 flipped is 3Fh, which
    // unescape rejects.
    for (int c = 0; c < 256; ++c)
        t.controls[c] = t.always[c] || (c & 0x60) == 0;
    return t;
}();

bool is_flow_control(unsigned char c) {
    return (c & 0x7F) == xon || (c & 0x7F) == xoff;
}

// The bytes that mean more than themselves inside a subpacket: ZDLE, and
// the flow-control bytes a line may insert.
constexpr std::array<bool, 256> special_in_data = [] {
    // Has to hold every byte that data_byte treats specially: the fast copy in zmodem_feed would
    // store one left out here as plain data.
    std::array<bool, 256> t{};
    for (unsigned char c : {zdle, xon, xoff, static_cast<unsigned char>(xon | 0x80),
                            static_cast<unsigned char>(xoff | 0x80)})
        t[c] = true;
    return t;
}();

void put_escaped(std::string& out, const unsigned char* bytes, std::size_t size,
                 bool escape_controls) {
    const std::array<bool, 256>& table =
        escape_controls ? escape_table.controls : escape_table.always;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = bytes[i];
        if (table[c]) {
            out += static_cast<char>(zdle);
            // 18h goes out as 18h 58h and 11h as 18h 51h, so a bare ZDLE or XON never stands for
            // data on the line.
            out += static_cast<char>(c ^ 0x40);
        } else if (escape_controls && (c == 0x7F || c == 0xFF)) {
            out += static_cast<char>(zdle);
            out += static_cast<char>(c == 0x7F ? zrub0 : zrub1);
        } else {
            out += static_cast<char>(c);
        }
    }
}

void put_hex(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789abcdef";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

int hex_value(unsigned char c) {
    c &= 0x7F;
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one byte after a ZDLE: the byte, a frame end (as 0x100 | it), or
// -1 for an escape that means nothing.
int unescape(unsigned char c) {
    // The frame ends are consecutive codes with bits 5 and 6 both set, so they can't be mistaken
    // for a flipped byte, which has only bit 6 of the two: 69h gives 169h, 58h gives 18h. The
    // added 100h tells a frame end from a data byte of the same value.
    if (c >= zcrce && c <= zcrcw)
        return 0x100 | c;
    if (c == zrub0)
        return 0x7F;
    if (c == zrub1)
        return 0xFF;
    if ((c & 0x60) == 0x40)
        return c ^ 0x40;
    return -1;
}

// The header's check, over the bytes read (type, four bytes, check).
bool header_checks(const ZmodemReader& r) {
    // A CRC run on through its own check ends at a fixed value: zero for CRC-16, a nonzero residue
    // for CRC-32, whose check is sent complemented. Neither check has to be picked out and
    // compared.
    if (r.encoding == zbin32) {
        return crc32_update(crc32_start, r.raw, 9) == crc32_residue;
    }
    return crc16_update(0, r.raw, 7) == 0;
}

bool data_checks(const ZmodemReader& r) {
    if (r.data_crc32) {
        std::uint32_t crc = crc32_update(crc32_start, r.data, static_cast<std::size_t>(r.size));
        crc = crc32_update(crc, r.frame_end);
        return crc32_update(crc, r.check, 4) == crc32_residue;
    }
    std::uint16_t crc = crc16_update(0, r.data, static_cast<std::size_t>(r.size));
    crc = crc16_update(crc, r.frame_end);
    return crc16_update(crc, r.check, 2) == 0;
}

int header_length(unsigned char encoding) {
    return encoding == zbin32 ? 9 : 7;
}

} // namespace

ZHeader zheader_at(unsigned char type, std::uint32_t position) {
    ZHeader h;
    h.type = type;
    // Low byte first: position 12345h is stored as 45h 23h 01h 00h.
    for (int i = 0; i < 4; ++i)
        h.bytes[i] = static_cast<unsigned char>(position >> (8 * i));
    return h;
}

ZHeader zheader_flags(unsigned char type, unsigned char zf0, unsigned char zf1) {
    ZHeader h;
    h.type = type;
    // Flags run the other way from a position's bytes: the first, ZF0, is in the last byte.
    h.bytes[3] = zf0;
    h.bytes[2] = zf1;
    return h;
}

void zmodem_put_hex_header(std::string& out, const ZHeader& header) {
    out += "**";
    out += static_cast<char>(zdle);
    out += static_cast<char>(zhex);
    unsigned char bytes[5] = {header.type, header.bytes[0], header.bytes[1], header.bytes[2],
                              header.bytes[3]};
    std::uint16_t crc = crc16_update(0, bytes, 5);
    for (unsigned char b : bytes)
        put_hex(out, b);
    put_hex(out, static_cast<unsigned char>(crc >> 8));
    put_hex(out, static_cast<unsigned char>(crc & 0xFF));
    out += '\r';
    out += static_cast<char>(0x8A);
    if (header.type != zack && header.type != zfin)
        out += static_cast<char>(xon);
}

void zmodem_put_binary_header(std::string& out, const ZHeader& header, bool crc32,
                              bool escape_controls) {
    // One ZPAD is enough, where a hex header has two: hunt_byte takes a run of them as one. The
    // pad, ZDLE and encoding stay unescaped, as they are what the hunt looks for.
    out += static_cast<char>(zpad);
    out += static_cast<char>(zdle);
    out += static_cast<char>(crc32 ? zbin32 : zbin);
    unsigned char bytes[9] = {header.type, header.bytes[0], header.bytes[1], header.bytes[2],
                              header.bytes[3]};
    std::size_t size = 5;
    if (crc32) {
        // Complemented and sent low byte first, so that the reader's CRC over header and check
        // ends at crc32_residue.
        std::uint32_t crc = ~crc32_update(crc32_start, bytes, 5);
        for (int i = 0; i < 4; ++i)
            bytes[size++] = static_cast<unsigned char>(crc >> (8 * i));
    } else {
        std::uint16_t crc = crc16_update(0, bytes, 5);
        bytes[size++] = static_cast<unsigned char>(crc >> 8);
        bytes[size++] = static_cast<unsigned char>(crc & 0xFF);
    }
    put_escaped(out, bytes, size, escape_controls);
}

void zmodem_put_subpacket(std::string& out, const unsigned char* data, std::size_t size,
                          unsigned char frame_end, bool crc32, bool escape_controls) {
    put_escaped(out, data, size, escape_controls);
    // Written around put_escaped, which would turn this ZDLE into an escaped data byte and hide
    // the end of the subpacket. With size 0, this pair is all that comes before the check.
    out += static_cast<char>(zdle);
    out += static_cast<char>(frame_end);
    unsigned char check[4];
    std::size_t check_size;
    if (crc32) {
        std::uint32_t crc = ~crc32_update(crc32_update(crc32_start, data, size), frame_end);
        for (int i = 0; i < 4; ++i)
            check[i] = static_cast<unsigned char>(crc >> (8 * i));
        check_size = 4;
    } else {
        std::uint16_t crc = crc16_update(crc16_update(0, data, size), frame_end);
        check[0] = static_cast<unsigned char>(crc >> 8);
        check[1] = static_cast<unsigned char>(crc & 0xFF);
        check_size = 2;
    }
    put_escaped(out, check, check_size, escape_controls);
    // The end of a frame goes out at once on lines that hold bytes back.
    if (frame_end == zcrcw)
        out += static_cast<char>(xon);
}

void zmodem_reader_reset(ZmodemReader& reader) {
    reader.phase = ZmodemReader::Phase::hunting;
    reader.pads = 0;
    reader.cans = 0;
    reader.escaped = false;
    reader.raw_count = 0;
    reader.eol_left = 0;
    reader.size = 0;
    reader.check_left = -1;
    reader.delivered = false;
}

// To be called after a header that data follows and before more bytes are fed, since the reader
// hunts again after each header. eol_left is kept, so the CR LF of a hex header is still skipped
// and doesn't become data.
void zmodem_expect_data(ZmodemReader& reader, bool crc32) {
    reader.phase = ZmodemReader::Phase::data;
    reader.data_crc32 = crc32;
    reader.escaped = false;
    reader.size = 0;
    reader.check_left = -1;
    reader.delivered = false;
}

// Clears neither cans nor eol_left: header_byte sets eol_left just before it calls this, and a run
// of CANs that breaks a frame must go on counting towards a cancel.
void zmodem_hunt(ZmodemReader& reader) {
    reader.phase = ZmodemReader::Phase::hunting;
    reader.pads = 0;
    reader.escaped = false;
}

namespace {

// One byte while hunting: ZPAD (one or more), ZDLE, then the encoding.
ZEvent hunt_byte(ZmodemReader& r, unsigned char c) {
    // pads is a stage, not a count: 0 nothing, 1 ZPAD, 2 ZPAD and ZDLE. Further ZPADs stay at 1,
    // so "**" works as "*" does, and any other byte out of turn starts over.
    if (c == zpad) {
        r.pads = 1;
    } else if (c == zdle && r.pads == 1) {
        r.pads = 2;
    } else if (r.pads == 2 && (c == zbin || c == zhex || c == zbin32)) {
        r.phase = ZmodemReader::Phase::header;
        r.encoding = c;
        r.raw_count = 0;
        r.escaped = false;
    } else {
        r.pads = 0;
    }
    return ZEvent::none;
}

ZEvent header_byte(ZmodemReader& r, unsigned char c) {
    if (r.encoding == zhex) {
        // Fourteen hex digits: type, four bytes, the CRC-16.
        int value = hex_value(c);
        if (value < 0) {
            zmodem_hunt(r);
            return ZEvent::bad_header;
        }
        // Here raw_count counts digits, two to a byte: '1' stores 10h, then '8' makes it 18h.
        // After the fourteenth it is set to 7, the number of bytes they make.
        if (r.raw_count % 2 == 0)
            r.raw[r.raw_count / 2] = static_cast<unsigned char>(value << 4);
        else
            r.raw[r.raw_count / 2] |= static_cast<unsigned char>(value);
        if (++r.raw_count < 14)
            return ZEvent::none;
        r.raw_count = 7;
        r.eol_left = 2; // the CR LF that ends a hex header
    } else {
        if (!r.escaped && is_flow_control(c))
            return ZEvent::none;
        if (!r.escaped && c == zdle) {
            r.escaped = true;
            return ZEvent::none;
        }
        if (r.escaped) {
            r.escaped = false;
            int value = unescape(c);
            if (value < 0 || value > 0xFF) {
                zmodem_hunt(r);
                return ZEvent::bad_header;
            }
            c = static_cast<unsigned char>(value);
        }
        r.raw[r.raw_count++] = c;
        if (r.raw_count < header_length(r.encoding))
            return ZEvent::none;
    }
    // Hunting resumes whether or not the check passes; raw and encoding survive it and can still
    // be checked. header is filled only after a good check, so a damaged one leaves the last good
    // header in place.
    zmodem_hunt(r);
    if (!header_checks(r))
        return ZEvent::bad_header;
    r.header.type = r.raw[0];
    std::memcpy(r.header.bytes, r.raw + 1, 4);
    r.header.encoding = r.encoding;
    return ZEvent::header;
}

ZEvent data_byte(ZmodemReader& r, unsigned char c) {
    if (!r.escaped) {
        if (is_flow_control(c))
            return ZEvent::none;
        if (c == zdle) {
            r.escaped = true;
            return ZEvent::none;
        }
    } else {
        if (c == zdle)
            return ZEvent::none; // CANs in a row: counted as a cancel
        r.escaped = false;
        int value = unescape(c);
        if (value < 0) {
            zmodem_hunt(r);
            return ZEvent::bad_data;
        }
        if (value > 0xFF) {
            if (r.check_left >= 0) {
                zmodem_hunt(r);
                return ZEvent::bad_data;
            }
            r.frame_end = static_cast<unsigned char>(value & 0xFF);
            r.check_left = r.data_crc32 ? 4 : 2;
            return ZEvent::none;
        }
        c = static_cast<unsigned char>(value);
    }
    if (r.check_left < 0) {
        // A subpacket of exactly the limit passes, since its frame end is handled above; one more
        // data byte does not.
        if (r.size >= zmodem_max_subpacket) {
            zmodem_hunt(r);
            return ZEvent::data_too_long;
        }
        r.data[r.size++] = c;
        return ZEvent::none;
    }
    int check_size = r.data_crc32 ? 4 : 2;
    r.check[check_size - r.check_left] = c;
    if (--r.check_left > 0)
        return ZEvent::none;
    bool good = data_checks(r);
    r.check_left = -1;
    if (!good) {
        zmodem_hunt(r);
        return ZEvent::bad_data;
    }
    // A frame that ends here is followed by a header; the others by more data.
    if (r.frame_end == zcrce || r.frame_end == zcrcw)
        zmodem_hunt(r);
    // data and size hold the subpacket for the caller until more bytes are fed; the flag makes
    // zmodem_feed empty them when the next subpacket begins.
    r.delivered = true;
    return ZEvent::data;
}

} // namespace

// Stops at the first event and tells in used how far it got, so the caller can act on the event,
// for instance with zmodem_expect_data, before it feeds the rest. ZEvent::none means all the bytes
// were used.
ZEvent zmodem_feed(ZmodemReader& r, const unsigned char* bytes, std::size_t count,
                   std::size_t* used) {
    std::size_t i = 0;
    ZEvent event = ZEvent::none;
    while (i < count && event == ZEvent::none) {
        // The conditions keep out bytes with another meaning: the second half of an escape, a
        // check byte, a line end, or the first byte after a delivered subpacket, which must empty
        // the buffer first. When the buffer is full, room is 0 and the byte falls through to
        // data_byte, which reports it.
        if (r.phase == ZmodemReader::Phase::data && !r.escaped && r.check_left < 0 &&
            !r.delivered && r.eol_left == 0) {
            // The bulk of a transfer: a run of plain bytes copied at once.
            std::size_t room = static_cast<std::size_t>(zmodem_max_subpacket - r.size);
            std::size_t run = 0;
            while (run < room && i + run < count && !special_in_data[bytes[i + run]])
                ++run;
            if (run > 0) {
                std::memcpy(r.data + r.size, bytes + i, run);
                r.size += static_cast<int>(run);
                r.cans = 0;
                i += run;
                continue;
            }
        }
        unsigned char c = bytes[i++];
        if (r.eol_left > 0) {
            --r.eol_left;
            if ((c & 0x7F) == '\r' || (c & 0x7F) == '\n')
                continue;
            r.eol_left = 0;
        }
        if (c == zdle) {
            // Counted in every phase, as ZDLE and CAN are the same byte. put_escaped follows each
            // ZDLE it writes with a different byte, so five in a row don't come from data.
            if (++r.cans >= 5) {
                r.cans = 0;
                zmodem_hunt(r);
                event = ZEvent::cancelled;
                break;
            }
        } else {
            r.cans = 0;
        }
        if (r.phase == ZmodemReader::Phase::data) {
            if (r.delivered) {
                r.delivered = false; // the subpacket after the one given out
                r.size = 0;
            }
            event = data_byte(r, c);
        } else if (r.phase == ZmodemReader::Phase::header) {
            event = header_byte(r, c);
        } else {
            event = hunt_byte(r, c);
        }
    }
    *used = i;
    return event;
}

} // namespace serial
