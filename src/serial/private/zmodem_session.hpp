// What the ZModem receiver and sender share: the reader of the received
// bytes, waiting for a header, and the frames they send.
#pragma once

#include "serial/private/batch_session.hpp"
#include "serial/transfer_crc.hpp"
#include "serial/zmodem_frame.hpp"

#include <string>

namespace serial {

// What came while a header was awaited.
enum class ZWait { header, data, bad, timeout, cancelled, lost };

struct ZmodemLink {
    ZmodemReader reader;
    bool crc32 = false;           // our frames carry CRC-32
    bool escape_controls = false; // the far end wants every control escaped
    std::string out;              // a frame being put together
};
ZmodemLink& zmodem_link();
void zmodem_link_reset();

// Feeds received bytes to the reader until an event, or until timeout_ms
// pass without one. header: link.reader.header holds it; data: a subpacket
// is in link.reader.
ZWait zmodem_wait(int timeout_ms);

// Sends a header as hex, or as binary (CRC-32 when the link has it), or a
// binary header followed by one subpacket.
int zmodem_send_hex(const ZHeader& header);
int zmodem_send_binary(const ZHeader& header);
int zmodem_send_with_data(const ZHeader& header, const unsigned char* data, std::size_t size,
                          unsigned char frame_end);
// One more subpacket of the frame under way.
int zmodem_send_with_data_only(const unsigned char* data, std::size_t size,
                               unsigned char frame_end);

} // namespace serial
