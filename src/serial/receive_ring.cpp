// The 1024-byte receive ring. Bytes move in from the kernel's buffer only as
// far as the ring has room; the rest wait there.
#include "serial/private/serial_state.hpp"

#include "host/clock.hpp"

#include <algorithm>
#include <cstring>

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

int serial_read_some(unsigned char* buffer, int size, int timeout_ms) {
    SerialState& s = serial_state();
    ReceiveRing& ring = s.ring;
    if (ring.count == 0 && s.open_port != 0 && !s.tty.lost) {
        // An empty ring is passed by: the bytes go from the kernel's buffer
        // straight to the caller's, in large reads.
        std::int64_t deadline = host::monotonic_ms() + timeout_ms;
        for (bool woken = false;; woken = true) {
            long got = port::tty_read(s.tty, buffer, static_cast<std::size_t>(size));
            if (got != 0)
                return static_cast<int>(got);
            if (woken)
                host::sleep_ms(1); // woken with nothing to read: never spin
            int left = static_cast<int>(deadline - host::monotonic_ms());
            if (left <= 0)
                return 0;
            if (port::tty_wait_readable(s.tty, left) < 0)
                return -1;
        }
    }
    if (ring.count == 0)
        return s.open_port != 0 && !s.tty.lost ? 0 : -1;
    int taken = 0;
    while (taken < size && ring.count > 0) {
        int run = std::min({size - taken, static_cast<int>(ring.count), ring_size - ring.read_pos});
        std::memcpy(buffer + taken, ring.bytes + ring.read_pos, static_cast<std::size_t>(run));
        ring.read_pos = (ring.read_pos + run) % ring_size;
        ring.count = static_cast<std::int16_t>(ring.count - run);
        taken += run;
    }
    return taken;
}

} // namespace serial
