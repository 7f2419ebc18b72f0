/*
 * Keeps one settings object for the whole process, replaced whole and read through a reference.
 */
#include "dos/dos_settings.hpp"

#include <utility>

namespace dos {

namespace {

DosSettings in_use;

} // namespace

void dos_configure(DosSettings settings) {
    in_use = std::move(settings);
}

const DosSettings& dos_settings() {
    return in_use;
}

void dos_settings_reset() {
    in_use = DosSettings{};
}

} // namespace dos
