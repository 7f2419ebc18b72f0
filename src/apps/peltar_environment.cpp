/*
 * Passes peltar's environment variables to the parts that use them: print character set, help
 * viewer's temporary folder, page settings and data character set. Values go in as getenv gives
 * them, null when unset, so each receiving function decides on its own default. The paper name is
 * the exception, being worked out here from variables and a file. The data character set comes
 * last and is the one step whose refusal is reported, and that makes the whole call fail.
 */
#include "program_environment.hpp"

#include "helpview/viewer_state.hpp"
#include "label/merge_file.hpp"
#include "label/page_settings.hpp"
#include "label/print_charset.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace apps {

namespace {

// The system's paper size as libpaper keeps it: PAPERSIZE, else the first
// word of the file PAPERCONF names, else of /etc/papersize; comment lines
// start with "#". Empty when none is set.
std::string system_paper_name() {
    // A non-empty PAPERSIZE is returned whole, without the trimming to one word that a file's line
    // gets, and no file is opened.
    if (const char* named = std::getenv("PAPERSIZE"); named && *named)
        return named;
    const char* file = std::getenv("PAPERCONF");
    // A non-empty PAPERCONF replaces /etc/papersize outright. If the chosen file cannot be opened,
    // the first getline fails, the loop body never runs and the result is empty.
    std::ifstream in(file && *file ? file : "/etc/papersize");
    for (std::string line; std::getline(in, line);) {
        std::string::size_type start = line.find_first_not_of(" \t\r");
        // npos means a blank line, and has to be tested first because line[npos] would be out of
        // range. Since start skips leading blanks, an indented # counts as a comment too.
        if (start == std::string::npos || line[start] == '#')
            continue;
        // For "  a4 x" start is 2 and the next blank is at 4, so substr(2, 2) gives "a4". With no
        // blank after the word, npos - start is longer than what remains and substr stops at the
        // end of the line. Counting \r as a blank keeps it out of the name in files with CRLF line
        // ends.
        return line.substr(start, line.find_first_of(" \t\r", start) - start);
    }
    return "";
}

} // namespace

int read_peltar_environment() {
    read_dos_environment();
    label::choose_print_charset(std::getenv("PELTAR_CHARSET"));
    helpview::choose_help_temp_folder(std::getenv("HELPTEMP"), std::getenv("TEMP"));
    // Kept in a named variable so that the c_str pointer passed below stays valid throughout the
    // call.
    std::string paper = system_paper_name();
    // An empty paper name is passed as null, the same form getenv gives the two other values when
    // they are unset.
    label::configure_page_environment(
        label::read_page_environment(std::getenv("PELTAR_CPI"), std::getenv("PELTAR_LPI"),
                                     paper.empty() ? nullptr : paper.c_str()));
    const char* data_charset = std::getenv("PELTAR_DATA_CHARSET");
    // On refusal the earlier settings have already been applied, but main ends the program on any
    // non-zero result, so they are not undone.
    if (!label::choose_data_charset(data_charset)) {
        std::fprintf(stderr,
                     "peltar: PELTAR_DATA_CHARSET=%s: no character set data can be read in "
                     "(iconv -l lists the names; sets such as UTF-16 that do not keep ASCII as "
                     "it is cannot be read)\n",
                     data_charset);
        return -1;
    }
    return 0;
}

} // namespace apps
