/*
 * Looks through the arguments for an exact --help or --version and prints the answer, taking the
 * help text from the definition the program was linked with and the version details from
 * build_info. The result steers the caller's main: 0 or 1 is an exit status to return at once,
 * while -1 means nothing was asked, which is why callers test for >= 0. It reads no environment
 * and no terminal state, so it can run before any other set-up.
 */
#include "info_request.hpp"

#include "build_info.hpp"

#include <cstdio>
#include <cstring>

namespace apps {

int answer_info_request(int argc, const char* const* argv, const char* program) {
    // Starts at 1 to skip the program's name. With peltar L --version --help the loop passes over
    // L, prints the version at index 2 and returns, so --help is not looked at.
    for (int i = 1; i < argc; ++i) {
        bool help = std::strcmp(argv[i], "--help") == 0;
        // Both comparisons take the whole argument, so -help or --help=x matches neither and is
        // left to the program's own parsing.
        if (!help && std::strcmp(argv[i], "--version") != 0)
            continue;
        if (help)
            std::fputs(help_text, stdout);
        else
            std::printf("%s %s\n%s\nReleased under the %s licence; see the LICENSE file.\n",
                        program, build_info::version, build_info::copyright, build_info::license);
        // Output to a file or pipe is usually buffered, so a full disk may show up only at the
        // flush; ferror also catches an error left by an earlier write when the flush itself has
        // nothing more to do.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "%s: cannot write to standard output\n", program);
            // A failed write still counts as answered: 1 ends the program, where -1 would make it
            // carry on and start up normally.
            return 1;
        }
        return 0;
    }
    return -1;
}

} // namespace apps
