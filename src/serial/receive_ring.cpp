// The 1024-byte receive ring. Bytes move in from the kernel's buffer only as
// far as the ring has room; the rest wait there.
#include "serial/private/serial_state.hpp"

#include <algorithm>

namespace serial {

void ring_fill_from_line() {
    SerialState& s = serial_state();
    ReceiveRing& ring = s.ring;
    while (s.open_port != 0 && ring.count < ring_size) {
        int room = ring_size - ring.count;
        int run = std::min(room, ring_size - ring.write_pos);
        long got =
            port::tty_read(s.tty, ring.bytes + ring.write_pos, static_cast<std::size_t>(run));
        if (got <= 0)
            return;
        ring.write_pos = (ring.write_pos + static_cast<int>(got)) % ring_size;
        ring.count = static_cast<std::int16_t>(ring.count + got);
        if (got < run)
            return;
    }
}

void ring_clear() {
    ReceiveRing& ring = serial_state().ring;
    ring.count = 0;
    ring.write_pos = 0;
    ring.read_pos = 0;
}

int serial_available() {
    ring_fill_from_line();
    return serial_state().ring.count;
}

int serial_get_byte() {
    ReceiveRing& ring = serial_state().ring;
    if (ring.count <= 0)
        return 0;
    unsigned char byte = ring.bytes[ring.read_pos];
    ring.read_pos = (ring.read_pos + 1) % ring_size;
    --ring.count;
    return byte;
}

void serial_flush() {
    SerialState& s = serial_state();
    // What the kernel already holds would have been in the ring.
    port::tty_discard_input(s.tty);
    ring_clear();
}

} // namespace serial
