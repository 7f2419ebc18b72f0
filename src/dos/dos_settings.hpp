// What the DOS layer takes from the program's environment, read once when
// the program starts and handed down here: where helper programs and
// temporary files are, and where the printer devices print.
#pragma once

#include <string>

namespace dos {

struct DosSettings {
    // Folders searched for helper programs (lp, lpstat), as PATH lists them.
    std::string program_path = "/usr/bin:/bin";
    // The system's folder for temporary files (TMPDIR); /tmp when it cannot
    // take one.
    std::string temp_folder = "/tmp";
    // The queues of LPT1 to LPT3 (PELTAR_LPT1 to PELTAR_LPT3); an empty one
    // prints on default_queue, and an empty default_queue on the spooler's
    // default (LPDEST, else PRINTER, as CUPS reads them).
    std::string lpt_queues[3];
    std::string default_queue;
    // The printer devices take PDF documents, typeset by the program
    // (PELTAR_LP_MODE=text).
    bool lpt_pdf = false;
};

void dos_configure(DosSettings settings);
const DosSettings& dos_settings();
// Back to the built-in settings, for tests.
void dos_settings_reset();

} // namespace dos
