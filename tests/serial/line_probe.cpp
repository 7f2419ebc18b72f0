/*
 * Reads and changes a terminal's line through the kernel's termios2 requests, where speeds are
 * plain numbers. Both functions first fetch the current settings and return false if a request
 * fails.
 */
#include "serial/line_probe.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>

// Declared by hand, since the C library's termios.h would clash with the structures in
// asm/termbits.h.
extern "C" int ioctl(int fd, unsigned long request, ...);

namespace testing_pty {

bool probe_line(int fd, ProbedLine* line) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    line->speed = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5:
        line->data_bits = 5;
        break;
    case CS6:
        line->data_bits = 6;
        break;
    case CS7:
        line->data_bits = 7;
        break;
    default:
        line->data_bits = 8;
        break;
    }
    line->parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    line->two_stop_bits = t.c_cflag & CSTOPB;
    line->hupcl = t.c_cflag & HUPCL;
    line->clocal = t.c_cflag & CLOCAL;
    return true;
}

bool force_line(int fd, unsigned speed) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // Clears both directions' speed bits before BOTHER makes the kernel take the numbers in
    // c_ispeed and c_ospeed. Flags not named here stay as found.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CS8 | HUPCL;
    t.c_ispeed = t.c_ospeed = speed;
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace testing_pty
