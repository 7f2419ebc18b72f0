// The termios2 side of the serial ports (tty_speed.cpp), kept apart from
// <termios.h>.
#pragma once

#include "port/tty_port.hpp"

namespace port {

// Raw mode: no echo, no line editing, no translation, no flow control,
// CLOCAL and CREAD on, HUPCL off.
int tty_make_raw(int fd);
int tty_save_settings(int fd, TtySavedSettings* saved);
// Puts the saved settings back, except HUPCL, which stays off.
int tty_restore_settings(int fd, const TtySavedSettings& saved);

} // namespace port
