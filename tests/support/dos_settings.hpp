// The DOS layer's settings for one test: the built-in ones with a change,
// as a program's environment would give them.
#pragma once

#include "dos/dos_settings.hpp"

namespace testing_support {

template <typename Change> void change_dos_settings(Change change) {
    dos::DosSettings settings;
    change(settings);
    dos::dos_configure(settings);
}

} // namespace testing_support
