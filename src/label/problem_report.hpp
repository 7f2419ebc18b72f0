// Failures the user must hear about: a message on row 12 and, on the row
// below, why.
#pragma once

#include <string>

namespace dos {
struct ReplaceReport;
}

namespace typeset {
struct TypesetProblem;
}

namespace label {

// Why a file could not be made or written (an errno value), in the
// program's words.
const char* file_error_text(int error);
// Why a file could not be replaced, in the same words; a name that leads to
// no regular file says what it leads to.
const char* replace_error_text(const dos::ReplaceReport& report);

// Why a page cannot be typeset, in the program's words (a failed write is
// the destination's to say).
std::string typeset_problem_text(const typeset::TypesetProblem& problem);

// Clears row 12 and writes message at (12, 2) in the reverse attribute, with
// hint after it when there is one; clears row 13 and writes reason there.
// Waits for a key, gives row 13 back as it was and returns the key. The
// message stays on row 12.
int report_problem(const char* message, const char* reason, const char* hint = nullptr);

} // namespace label
