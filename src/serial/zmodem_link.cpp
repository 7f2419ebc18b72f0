// The ZModem side of a batch session: received bytes through the reader,
// frames out.
#include "serial/private/zmodem_session.hpp"

#include "host/clock.hpp"

namespace serial {

namespace {

// Joins the frame code to the batch session's byte stream: zmodem_wait feeds received bytes to one
// reader until an event or the deadline, and the send functions build each frame in the shared out
// buffer before batch_send takes it. Sender and receiver use the same link, so zmodem_link_reset
// has to run before a transfer. CRC-32 and escaping start off and are turned on by what the far
// end announces.
ZmodemLink link;

} // namespace

ZmodemLink& zmodem_link() {
    return link;
}

void zmodem_link_reset() {
    zmodem_reader_reset(link.reader);
    link.crc32 = false;
    link.escape_controls = false;
    link.out.clear();
}

// The deadline is fixed on entry, so bytes that complete nothing do not extend it. It is looked at
// only once the buffer is empty, so a timeout of 0 still works through what has already arrived.
ZWait zmodem_wait(int timeout_ms) {
    BatchSession& s = batch_session();
    std::int64_t deadline = host::monotonic_ms() + timeout_ms;
    for (;;) {
        if (s.in_pos < s.in_len) {
            std::size_t used = 0;
            ZEvent event = zmodem_feed(link.reader, s.in + s.in_pos, s.in_len - s.in_pos, &used);
            // Bytes behind the event stay in the buffer for the next wait.
            s.in_pos += used;
            switch (event) {
            case ZEvent::none:
                break;
            case ZEvent::header:
                return ZWait::header;
            case ZEvent::data:
                return ZWait::data;
            case ZEvent::cancelled:
                return ZWait::cancelled;
            default:
                return ZWait::bad;
            }
            continue;
        }
        int left = static_cast<int>(deadline - host::monotonic_ms());
        if (left <= 0)
            return ZWait::timeout;
        int got = batch_fill(left);
        if (got == -2)
            return ZWait::cancelled; // by the user: the end action says so
        if (got < 0)
            return ZWait::lost;
    }
}

int zmodem_send_hex(const ZHeader& header) {
    link.out.clear();
    zmodem_put_hex_header(link.out, header);
    return batch_send(link.out);
}

int zmodem_send_binary(const ZHeader& header) {
    link.out.clear();
    zmodem_put_binary_header(link.out, header, link.crc32, link.escape_controls);
    return batch_send(link.out);
}

int zmodem_send_with_data(const ZHeader& header, const unsigned char* data, std::size_t size,
                          unsigned char frame_end) {
    link.out.clear();
    zmodem_put_binary_header(link.out, header, link.crc32, link.escape_controls);
    // Header and subpacket use the same CRC setting, because the reading end picks the subpacket's
    // check from the header's encoding.
    zmodem_put_subpacket(link.out, data, size, frame_end, link.crc32, link.escape_controls);
    return batch_send(link.out);
}

int zmodem_send_with_data_only(const unsigned char* data, std::size_t size,
                               unsigned char frame_end) {
    link.out.clear();
    zmodem_put_subpacket(link.out, data, size, frame_end, link.crc32, link.escape_controls);
    return batch_send(link.out);
}

} // namespace serial
