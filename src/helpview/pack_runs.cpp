/*
 * Run-length codes a member's input and applies the repeating key to stored bytes.
 */
#include "helpview/pack_member.hpp"

namespace helpview {

namespace {
constexpr char run_marker = static_cast<char>(0x90);
constexpr std::size_t longest_run = 255;
} // namespace

std::string encode_runs(const std::string& input) {
    std::string out;
    out.reserve(input.size() + input.size() / 8 + 16);
    std::size_t i = 0;
    while (i < input.size()) {
        char c = input[i];
        // Each 90h is escaped singly, never counted as a run: three of them become six bytes.
        if (c == run_marker) {
            out += run_marker;
            out += '\0';
            ++i;
            continue;
        }
        std::size_t run = 1;
        // The count must fit one byte, so 300 equal bytes become runs of 255 and 45.
        while (i + run < input.size() && input[i + run] == c && run < longest_run)
            ++run;
        out += c;
        // A coded run costs three bytes, so a pair is cheaper written out.
        if (run >= 3) {
            out += run_marker;
            out += static_cast<char>(run);
        } else if (run == 2) {
            out += c;
        }
        i += run;
    }
    return out;
}

// Applying the same key twice restores the data.
void apply_key(std::string& data, const char* key) {
    if (key == nullptr || *key == '\0')
        return;
    std::size_t k = 0;
    for (char& c : data) {
        c = static_cast<char>(c ^ key[k]);
        if (key[++k] == '\0')
            k = 0;
    }
}

} // namespace helpview
