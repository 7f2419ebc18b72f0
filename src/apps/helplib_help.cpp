// helplib --help.
#include "info_request.hpp"

// Holds the text answer_info_request prints when helplib is asked for --help. The header has to be
// included first: its extern declaration is what permits the qualified definition here and gives
// the constant external linkage, since a const object at namespace scope is otherwise local to its
// file. The raw string starts right after its opening parenthesis, so no blank line comes first,
// and it ends with its own newline because fputs adds none. Quotes and backslashes need no
// escaping, but a closing parenthesis followed directly by a double quote would end the literal
// early.
const char* const apps::help_text =
    R"(usage: helplib build LIBRARY [--preamble FILE] [--method METHOD] [--key KEY]
                     FILE...
       helplib list LIBRARY [--key KEY] [--standard-headers]
       helplib test LIBRARY [--key KEY] [--standard-headers]
       helplib extract LIBRARY [PATTERN...] [-d DIR] [--key KEY]
                       [--standard-headers]
       helplib --help | --version

Builds, lists, tests and extracts help libraries: ARC archives whose members
are help topics, optionally behind a text preamble (then with 87-byte member
headers), as peltar's help viewer reads them.

commands:
  build
      make LIBRARY from the FILEs: each becomes the member of its name,
      upper-cased and cut to a DOS name; METHOD is best (the default: the
      smallest of the others), store, pack, squeeze or crunch; --preamble
      puts FILE's text in front; --key encodes the members with KEY, the
      data key the viewer then needs; an existing LIBRARY is replaced
  list
      show each member's name, method, stored and unpacked size and CRC
  test
      unpack every member without writing it and check its CRC
  extract
      write the members (those matching a PATTERN, with * and ?) into DIR
      (default the current folder), replacing files of the same name
  --standard-headers  read 27-byte member headers behind a preamble too
  --help              show this help and exit
  --version           show the version and exit

exit status:
  0  all well
  1  a damaged library or member, or, extracting, a PATTERN that matches no
     member
  2  a usage error, or a file that cannot be read or written

See helplib(1).
)";
