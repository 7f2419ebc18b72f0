// The built-in modem's phone book: numbers mapped to hosts. One entry a
// line: a number, blanks, host[:port] (port 23 when left out), and
// optionally the word raw for a plain TCP stream instead of telnet; "#"
// starts a comment.
#pragma once

#include <string>

namespace netmodem {

inline constexpr int phonebook_capacity = 256;
inline constexpr int host_capacity = 255;
inline constexpr int digits_capacity = 40;

struct DialTarget {
    char host[host_capacity + 1] = {};
    int port = 23;
    bool raw = false;
};

struct PhoneBookEntry {
    char digits[digits_capacity + 1] = {};
    DialTarget target;
};

struct PhoneBook {
    int count = 0;
    PhoneBookEntry entries[phonebook_capacity];
    int error = 0;     // errno when the file could not be read, else 0
    int bad_lines = 0; // lines that are neither an entry, a comment nor blank
    int first_bad_line = 0;
    bool too_many = false; // entries past the capacity were left out
};

// Reads the file into book (emptied first). Never fails: what it cannot
// use is counted in the book.
void read_phonebook(const char* path, PhoneBook& book);
// Parses the text of a phone book (the file's contents).
void parse_phonebook(const char* text, std::size_t size, PhoneBook& book);
// The entry whose digits are the longest ending of the dial string's
// digits, or of its digits before a pause or wait (",", "W", "@", "!",
// ";") that starts what is dialed once the call is placed. Failing that, a
// number of local length (a local call drops its area code) finds the one
// entry it is an ending of. Else nullptr.
const PhoneBookEntry* phonebook_lookup(const PhoneBook& book, const char* dial);
// A dial string that names a host ("bbs.example.org:2323", "127.0.0.1")
// instead of a number: the target, telnet. False for a phone number, also
// one with dots or dial modifiers in it ("805.555.0133", "9W555-0190").
bool dial_names_host(const char* dial, DialTarget& target);
// A TCP port number, 1 to 65535, in decimal digits alone.
bool parse_port(const char* text, int* port);
// host[:port] or [address]:port into target. False when malformed.
bool parse_host_port(const char* text, DialTarget& target);
// The word that says how a connection speaks, "raw" (a plain stream) or
// "telnet", in any case; false for any other word.
bool link_kind_word(const char* word, std::size_t size, bool& raw);
// One line for the user when the book had trouble, empty when it had none.
std::string phonebook_problem(const char* path, const PhoneBook& book);

} // namespace netmodem
