// peltar --help.
#include "info_request.hpp"

// Holds peltar's --help text, printed as it stands by answer_info_request before the environment
// is read or the terminal is started. The text must be kept in step by hand with the code it
// describes. The paper size order it gives, PAPERSIZE, then the file PAPERCONF names, else
// /etc/papersize, is the one system_paper_name follows, and exit status 1 for a missing terminal
// comes from main when terminal_start fails. The dollar signs in names such as PELTAR.$Y$ are
// ordinary characters in a raw string. One program can link only one definition of help_text, so
// this file belongs to peltar alone.
const char* const apps::help_text =
    R"(usage: peltar MODE [OPTIONS-FILE [DATA-FILE]]
       peltar --help | --version

Prints mailing labels (up to six across) or envelopes from a comma-separated
merge data file or from addresses typed in, full screen in a terminal of at
least 80x25.

arguments:
  MODE          L for labels, E for envelopes, in either case; only the first
                character counts (label, envelope); required
  OPTIONS-FILE  the options file read at start, instead of PELTAR.$Y$; .$Y$ is
                added to a name without an extension, and a name that is not
                a valid DOS name (two dots, say) falls back to PELTAR.$Y$
  DATA-FILE     the merge data file opened at start, instead of the one the
                options file names: CSV as spreadsheets save it, one record
                a line, fields separated by commas, optionally in double
                quotes (which may hold commas and line breaks); UTF-8,
                Windows-1252 or code page 437, judged from its bytes
  --help        show this help and exit
  --version     show the version and exit
File names hold at most 41 characters.

keys: Up, Down, Home and End move a menu's bar, Enter or an item's capital
letter chooses it, Esc goes back, F1 shows help for the screen. PgUp, PgDn,
Home and End page through the records of the data file. Ins switches insert
and overwrite in a field.

The printer destination is any file, or LPT1, LPT2, LPT3 or PRN (which is
LPT1) for the print spooler: each print run becomes one raw job for lp -o raw,
each page or envelope its own job when the pause is on. A destination ending
in .pdf is typeset into that PDF file, on the page the options file gives
for the mode (pitch, line spacing, paper, orientation, font).

environment:
  PELTAR_LPT1, PELTAR_LPT2, PELTAR_LPT3
                   the print queue of LPT1, LPT2 or LPT3
  LPDEST, PRINTER  the print queue when PELTAR_LPTn is not set (LPDEST first);
                   else the default queue
  PELTAR_LP_MODE   text: the printer devices send typeset PDF pages instead
                   of raw text, as .pdf destinations do; set-up and reset
                   strings are not sent then
  PELTAR_CPI, PELTAR_LPI
                   characters and lines per inch of typeset pages for this
                   run, 1 to 100, over the options file's
  PAPERSIZE, PAPERCONF
                   the system's paper size (else /etc/papersize, else
                   Letter): the label page of a new options file
  PELTAR_DATA_CHARSET
                   the data files' character set, any name iconv knows that
                   keeps ASCII as it is (ISO-8859-2, CP1250 ...); by default
                   judged from each file
  PELTAR_CHARSET   CP437 or UTF-8: the encoding of raw printed output (by
                   default UTF-8 when the data file is UTF-8, code page 437
                   otherwise; typeset pages always get every letter)
  HELPTEMP, TEMP   the folder for the help viewer's temporary files (HELPTEMP
                   first; the current folder when neither is set)
  TMPDIR           where temporary files go when that folder cannot take them,
                   and where print jobs are collected (default /tmp)

files:
  PELTAR.$Y$       the options file, in the current folder; the setup menu
                   reads and saves others
  NORVENLB.HLP     the help library, looked for in the current folder, beside
                   the program, then in ../share/peltar from the program's
                   folder (/usr/share/peltar when installed as a package)
  TMPxx.xxx        a help topic unpacked for the viewer, removed afterwards

exit status:
  0  ended at the exit question (also after a memory failure at start)
  1  no mode letter or a wrong one, or no terminal to run in
  3  the help viewer met a fatal error (Abnormal program termination)

See peltar(1).
)";
