/*
 * Pure string work that never touches the disk: one function cleans an offered name, the others
 * decorate an already cleaned one without checking it again.
 */
#include "serial/download_names.hpp"

namespace serial {

std::string download_safe_name(const std::string& offered) {
    // A name ending in a separator leaves nothing, so the result is empty.
    std::size_t slash = offered.find_last_of("/\\");
    std::string last = slash == std::string::npos ? offered : offered.substr(slash + 1);
    std::string kept;
    for (char c : last) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        if (kept.empty() && (c == '.' || c == ' '))
            continue; // no hidden names, no "." or ".."
        kept += c;
    }
    if (kept.size() > static_cast<std::size_t>(download_name_capacity)) {
        // kept[cut] is the first byte dropped: a two-byte character at 99 and 100 moves the cut to
        // 99.
        std::size_t cut = download_name_capacity;
        // Not through the middle of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
            --cut;
        kept.resize(cut);
    }
    // Runs after the cut, which can itself expose a trailing blank.
    while (!kept.empty() && kept.back() == ' ')
        kept.pop_back();
    return kept;
}

// Unknown values go in as they are: "a" with -1 and 0 gives ".a.--1-0.part".
std::string resumable_partial_name(const std::string& safe, long long size, long long mtime) {
    return "." + safe + "." + std::to_string(size) + "-" + std::to_string(mtime) + ".part";
}

std::string scratch_partial_name(const std::string& safe, int number) {
    return "." + safe + ".receiving-" + std::to_string(number) + ".part";
}

std::string numbered_name(const std::string& safe, int n) {
    return n == 0 ? safe : safe + "." + std::to_string(n);
}

} // namespace serial
