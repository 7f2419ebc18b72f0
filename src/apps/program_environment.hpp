// The environment, read once when a program starts and handed to the rooms
// below as their settings; nothing below the programs reads it again.
#pragma once

#include <string>

namespace apps {

// Both programs: where helper programs and temporary files are, and where
// the printer devices print (PATH, TMPDIR, PELTAR_LPT1-3, LPDEST, PRINTER,
// PELTAR_LP_MODE).
void read_dos_environment();
// peltar: the data's character set (PELTAR_DATA_CHARSET), the printed
// text's charset (PELTAR_CHARSET), the help viewer's folder (HELPTEMP, else
// TEMP), and the printed page's pitch and line spacing for the run
// (PELTAR_CPI, PELTAR_LPI) and the system's paper size (PAPERSIZE, else the
// file PAPERCONF names, else /etc/papersize). -1, said on the error output,
// when the data's character set is one that data cannot be read in.
int read_peltar_environment();
// norvdial: where COM1 and COM2 are (NORVDIAL_COM1, NORVDIAL_COM2), and the
// built-in modem's phone book, listening address and trace
// (NORVDIAL_PHONEBOOK, XDG_CONFIG_HOME, HOME, NORVDIAL_LISTEN,
// NORVDIAL_TRACE).
void read_norvdial_environment();
// norvdial: where received files go (NORVDIAL_DOWNLOADS); empty for the
// current folder.
std::string norvdial_download_folder();

} // namespace apps
