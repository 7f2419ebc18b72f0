// norvdial --help.
#include "info_request.hpp"

// Holds norvdial's --help text, which answer_info_request writes to standard output unchanged. It
// is plain data: nothing here is derived from the option parser or the settings, so a changed
// default, limit, key or exit status has to be edited here by hand as well. The environment
// section corresponds to what read_norvdial_environment and norvdial_download_folder read, for
// instance NORVDIAL_COM1 and NORVDIAL_LISTEN. Line breaks and column alignment are part of the
// string, so indenting it to suit the source would show up in the output. It goes through fputs,
// not as a printf format, so a percent sign would need no doubling.
const char* const apps::help_text =
    R"(usage: norvdial [OPTION]...
       norvdial --help | --version

Dials telephone numbers through a Hayes-compatible modem on COM1 or COM2 by
long-distance rules, with a terminal (dumb, or ANSI for bulletin boards and
Unix hosts), capture to a file or the printer,
XModem send and receive, auto answer and a setup screen, full screen in a
terminal of at least 80x25.

options: a dash, a letter in either case and the value right after it, with
no blank (-B805-555-0133). A value longer than its setting holds is cut.
Options apply in order after the configuration file; a later one wins.
  -Anumber   access number for long distance, up to 40 characters (1-)
  -Bnumber   business phone number, up to 40 characters
  -Cnumber   charge (billing) number, up to 40 characters
  -Hnumber   home phone number, up to 40 characters
  -Iid       per-user files NDIALid.CFG and DIARYid.LOG, id being the first 3
             characters, upper-cased; NDIALid.CFG is read at once
  -Lcode     local area code, 3 characters (714)
  -Mn        data format: 0 no parity, 8 data bits; 1 odd parity, 7 data
             bits; 2 even parity, 7 data bits; always 1 stop bit (0)
  -Ocommand  dial command, up to 40 characters (ATDT)
  -Pn        serial port: 1 COM1, 2 COM2 (1)
  -Sspeed    speed in bits per second: 50, 75, 110, 135, 150, 300, 600,
             1200, 1800, 2000, 2400, 3600, 4800, 7200, 9600, 19200, 28800,
             38400, 57600, 115200, 230400, 460800 or 921600 (the port's own
             speed)
  -Tletter   the terminal's emulation: D dumb, A ANSI with code page 437
             characters (bulletin boards), U ANSI with UTF-8 (Linux and Unix
             hosts, serial consoles) (D)
  -Vcolours  colours as letters: normal foreground, background, reverse
             foreground, background, separated by , or /; B blue, G green,
             R red, W white, + bright (-VW,B,B,W)
  -Wcommand  answer command, up to 40 characters (ATS0=1)
  -Xnumber   other phone number, up to 40 characters
  -Zcommand  reset command, up to 40 characters (+++ATZ)
  --help     show this help and exit
  --version  show the version and exit

keys: the command menu takes Up, Down, Home, End, Enter or an item's letter,
F1 for help and Esc to hang up and leave. In the terminal, typed keys go to
the modem; F1 help, F2 full screen, F3 XModem send, F4 XModem receive, F5
echo, F6 capture, F7 dial, F8 hang up, F9 auto answer, F10 back to the
command menu, F11 the next emulation; Shift-F1 or F12 stands in for
Ctrl-Break and sends a break. Shift-F3 sends files by ZModem, YModem or
XModem-1K, Shift-F4 receives by YModem, and a far end's sz is received by
itself (ZModem). In the ANSI emulations the cursor keys, Home, End, PgUp,
PgDn, Ins and Del send VT/xterm sequences and Backspace sends DEL.

environment:
  NORVDIAL_COM1    the serial device of COM1 (default /dev/ttyS0); net makes
                   the port a modem built in whose line is the network
  NORVDIAL_COM2    the serial device of COM2 (default /dev/ttyS1), or net
  NORVDIAL_DOWNLOADS
                   the folder received ZModem and YModem files go into
                   (default: the current folder)
  NORVDIAL_PHONEBOOK
                   the network modem's phone book of numbers and hosts
                   (default $XDG_CONFIG_HOME/norvdial/phonebook, else
                   ~/.config/norvdial/phonebook)
  NORVDIAL_LISTEN  [address:]port [raw] the network modem answers calls on
                   (127.0.0.1 unless an address is given); callers get
                   telnet, or a plain TCP stream with raw
  NORVDIAL_TRACE   a file the network modem appends a time-stamped line to
                   for each command, result, connect, ring, hang-up and
                   telnet negotiation
  PELTAR_LPT1, LPDEST, PRINTER
                   the print queue when capture goes to PRN, the first one set
                   (the queue peltar's LPT1 prints on); else the default queue
  TMPDIR           where a capture to PRN is collected (default /tmp)

files:
  NORVDIAL.CFG     the settings, in the current folder: read at start, written
                   back at the end (NDIALid.CFG with -I)
  DIARY.LOG        the default capture file (DIARYid.LOG with -I); PRN sends
                   the capture to the printer
  ~/.config/norvdial/phonebook
                   the network modem's phone book: number host[:port] [raw]
                   a line, # for comments
  /var/lock/LCK..name
                   the lock held on the serial device while it is open

exit status:
  0  ended normally, also on SIGTERM or SIGHUP, which end it as Esc does
  1  faulty arguments (each reported, then a key to go on)
  2  the serial port could not be opened
  3  no terminal to run in
  4  the settings could not be saved in NORVDIAL.CFG (the reason is said
     once the screen is given back; the old file stays as it was)

See norvdial(1).
)";
