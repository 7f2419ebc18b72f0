// Watches the bytes the terminal receives for a ZModem sender's start, its
// ZRQINIT header ("**" ZDLE "B00"), so that a receive can begin by itself
// whatever the terminal then does with the bytes.
#pragma once

namespace serial {

struct AutostartWatch {
    int matched = 0; // bytes of the start seen at the end of the last bytes
};

inline constexpr int zmodem_start_length = 6;

// Looks at received bytes in order. The count of bytes up to and including
// the start, or -1 when it is not complete in them; a start that began in
// earlier bytes is completed here.
int zmodem_autostart_seen(AutostartWatch& watch, const unsigned char* bytes, int count);

} // namespace serial
