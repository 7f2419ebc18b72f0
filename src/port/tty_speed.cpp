// Line speed and data format through Linux termios2, so that speeds without
// a standard B-code (2000, 3600, 7200, 28800) work like the others.
// <asm/termbits.h> clashes with <termios.h>: this file includes only the
// former and declares ioctl itself.
#include "port/private/tty_line.hpp"

#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace port {

namespace {

std::uint8_t line_control_from(tcflag_t cflag) {
    std::uint8_t lc = 0;
    switch (cflag & CSIZE) {
    case CS5:
        lc = 0;
        break;
    case CS6:
        lc = 1;
        break;
    case CS7:
        lc = 2;
        break;
    default:
        lc = 3;
        break;
    }
    if (cflag & CSTOPB)
        lc |= 0x04;
    if (cflag & PARENB) {
        lc |= 0x08;
        if (!(cflag & PARODD))
            lc |= 0x10;
    }
    return lc;
}

tcflag_t cflag_from(std::uint8_t lc) {
    static constexpr tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
    tcflag_t flags = sizes[lc & 0x03];
    if (lc & 0x04)
        flags |= CSTOPB;
    if (lc & 0x08) {
        flags |= PARENB;
        if (!(lc & 0x10))
            flags |= PARODD;
    }
    return flags;
}

// The standard code of a speed, or BOTHER for speeds that have none.
tcflag_t speed_code(std::uint32_t speed) {
    struct Code {
        std::uint32_t speed;
        tcflag_t code;
    };
    static constexpr Code codes[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400},
    };
    for (const Code& c : codes)
        if (c.speed == speed)
            return c.code;
    return BOTHER;
}

} // namespace

int tty_get_line(int fd, TtyLine* line) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    line->speed = t.c_ospeed;
    line->line_control = line_control_from(t.c_cflag);
    return 0;
}

int tty_set_line(int fd, const TtyLine& line) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
    t.c_cflag |= cflag_from(line.line_control);
    if (line.speed != 0) {
        t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
        // Standard codes where they exist, so that tools reading the line
        // with the classic termios calls see the speed too.
        tcflag_t code = speed_code(line.speed);
        t.c_cflag |= code | (code << IBSHIFT);
        t.c_ospeed = line.speed;
        t.c_ispeed = line.speed;
    }
    if (ioctl(fd, TCSETS2, &t) != 0)
        return -1;
    // Drivers adjust what they cannot do instead of failing: read it back.
    struct termios2 now {};
    if (ioctl(fd, TCGETS2, &now) != 0)
        return -1;
    return line.speed == 0 || now.c_ospeed == line.speed ? 0 : -1;
}

int tty_make_raw(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    // As cfmakeraw, plus a local line that receives, with no flow control
    // and no hang-up on close (DTR stays up).
    t.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(HUPCL | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : -1;
}

int tty_save_settings(int fd, TtySavedSettings* saved) {
    static_assert(sizeof(struct termios2) <= sizeof saved->bytes);
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    __builtin_memcpy(saved->bytes, &t, sizeof t);
    return 0;
}

int tty_restore_settings(int fd, const TtySavedSettings& saved) {
    struct termios2 t {};
    __builtin_memcpy(&t, saved.bytes, sizeof t);
    t.c_cflag &= ~HUPCL;
    return ioctl(fd, TCSETS2, &t) == 0 ? 0 : -1;
}

} // namespace port
