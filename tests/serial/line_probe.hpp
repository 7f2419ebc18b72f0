// Reads a terminal device's line straight from the kernel (termios2), to
// check what the driver programmed from outside the driver.
#pragma once

namespace testing_pty {

struct ProbedLine {
    unsigned speed;
    int data_bits;
    char parity; // 'N', 'O' or 'E'
    bool two_stop_bits;
    bool hupcl;
    bool clocal;
};

bool probe_line(int fd, ProbedLine* line);
// Puts a standard speed and 8N1 on the device, as another program would.
bool force_line(int fd, unsigned speed);

} // namespace testing_pty
