/*
 * Matches a name against a pattern in two passes, base name first and then extension, after
 * upper-casing both so that case does not count.
 */
#include "helpview/library_scan.hpp"

#include <cctype>

namespace helpview {

namespace {

void upper_case(char* s) {
    for (; *s; ++s)
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

bool part_end(const char* p) {
    return *p == '\0' || *p == '.';
}

const char* end_of_part(const char* p) {
    while (!part_end(p))
        ++p;
    return p;
}

} // namespace

int match_name(char* name_text, char* pattern_text) {
    upper_case(name_text);
    upper_case(pattern_text);
    const char* n = name_text;
    const char* p = pattern_text;

    // Base names. A "?" may also match the name's "."; the name then goes
    // on in its extension.
    while (!(part_end(n) && part_end(p))) {
        // Whatever follows the "*" in the base part is ignored: "A*B.TXT" works like "A*.TXT".
        if (*p == '*') {
            n = end_of_part(n);
            p = end_of_part(p);
            break;
        }
        if (*p == '\0')
            return 0;
        if (*p == '?' || (*n == *p && *n != '\0')) {
            if (*n != '\0')
                ++n;
            ++p;
            continue;
        }
        return 0;
    }
    if (*n == '.')
        ++n;
    // Each dot is skipped on its own, so "ABC" matches "ABC.*", while the pattern "ABC" fails on
    // "ABC.TXT" with "TXT" left over.
    if (*p == '.')
        ++p;

    // Extensions.
    while (*n != '\0' || *p != '\0') {
        if (*p == '*')
            return 1;
        if (*p == '\0')
            return 0;
        if (*p == '?' || *n == *p) {
            if (*n != '\0')
                ++n;
            ++p;
            continue;
        }
        return 0;
    }
    return 1;
}

} // namespace helpview
