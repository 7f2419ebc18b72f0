/*
 * Turns environment variables into the DOS settings, filled in a local object and handed over in
 * one call at the end. A path, folder or queue variable that is unset or empty leaves its field as
 * DosSettings made it. LPDEST goes before PRINTER for the default queue.
 */
#include "program_environment.hpp"

#include "dos/dos_settings.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace apps {

namespace {

// A variable's value; unset and empty alike are nothing.
const char* value_of(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

} // namespace

void read_dos_environment() {
    dos::DosSettings settings;
    if (const char* path = value_of("PATH"))
        settings.program_path = path;
    if (const char* folder = value_of("TMPDIR"))
        settings.temp_folder = folder;
    // The array counts from zero: PELTAR_LPT1 fills lpt_queues[0].
    const char* lpt_names[] = {"PELTAR_LPT1", "PELTAR_LPT2", "PELTAR_LPT3"};
    for (int i = 0; i < 3; ++i)
        if (const char* queue = value_of(lpt_names[i]))
            settings.lpt_queues[i] = queue;
    if (const char* queue = value_of("LPDEST"))
        settings.default_queue = queue;
    else if (const char* printer = value_of("PRINTER"))
        settings.default_queue = printer;
    const char* mode = value_of("PELTAR_LP_MODE");
    settings.lpt_pdf = mode && std::strcmp(mode, "text") == 0;
    dos::dos_configure(std::move(settings));
}

} // namespace apps
