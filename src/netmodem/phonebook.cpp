// Reading the built-in modem's phone book and finding a number in it.
#include "netmodem/private/phonebook.hpp"

#include "netmodem/net_modem.hpp"

#include "host/unique_fd.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace netmodem {

namespace {

constexpr std::size_t file_limit = 1 << 20; // more is no phone book
// The digits a local call leaves: a ten-digit number without its area code.
constexpr std::size_t local_number_digits = 7;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The digits of a number, cut to the capacity. False when it holds
// anything but digits and the usual separators, or no digit at all.
bool number_digits(const char* text, std::size_t length, char* digits) {
    int n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (n >= digits_capacity)
                return false;
            digits[n++] = c;
        } else if (c == 0 || !std::strchr("-()+./", c)) {
            return false;
        }
    }
    digits[n] = 0;
    return n > 0;
}

// Splits a line into at most four words; the count, or 4 for more than
// three.
int split_words(const char* line, std::size_t length, const char* word[3], std::size_t size[3]) {
    int count = 0;
    std::size_t i = 0;
    while (i < length) {
        while (i < length && is_blank(line[i]))
            ++i;
        if (i >= length)
            break;
        std::size_t start = i;
        while (i < length && !is_blank(line[i]))
            ++i;
        if (count == 3)
            return 4;
        word[count] = line + start;
        size[count] = i - start;
        ++count;
    }
    return count;
}

// One line without its end. 1 for an entry, 0 for blank or comment, -1 for
// a bad line.
int parse_line(const char* line, std::size_t length, PhoneBookEntry& entry) {
    if (const void* hash = std::memchr(line, '#', length))
        length = static_cast<std::size_t>(static_cast<const char*>(hash) - line);
    const char* word[3];
    std::size_t size[3];
    int count = split_words(line, length, word, size);
    if (count == 0)
        return 0;
    if (count < 2 || count > 3)
        return -1;
    if (!number_digits(word[0], size[0], entry.digits))
        return -1;
    if (size[1] > host_capacity)
        return -1;
    char host[host_capacity + 1];
    std::memcpy(host, word[1], size[1]);
    host[size[1]] = 0;
    entry.target = DialTarget{};
    if (!parse_host_port(host, entry.target))
        return -1;
    if (count == 3 && !link_kind_word(word[2], size[2], entry.target.raw))
        return -1;
    return 1;
}

bool ends_with(const char* text, std::size_t length, const char* tail, std::size_t tail_length) {
    return tail_length <= length &&
           std::memcmp(text + length - tail_length, tail, tail_length) == 0;
}

// Dial modifiers after which the rest is dialed once the call is placed:
// pause, wait for dial tone, wait for quiet, flash, back to command state.
bool is_pause(char c) {
    return std::strchr(",Ww@!;", c) != nullptr;
}

// A phone number as a dial string may hold it: digits, the usual
// separators, the tone keys and the dial modifiers, and one digit at least.
// Dots among letters make a host name ("www2.ptt.pt"), and a dotted IPv4
// address is an address, not a number.
bool number_shaped(const char* text) {
    bool digit = false, letter = false, dot = false;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        digit = digit || std::isdigit(c);
        letter = letter || std::isalpha(c);
        dot = dot || c == '.';
        if (!std::isdigit(c) && !std::strchr(" -()+./#*TtPp", c) && !is_pause(*p))
            return false;
    }
    in_addr address;
    return digit && !(letter && dot) && inet_pton(AF_INET, text, &address) != 1;
}

} // namespace

std::string phonebook_path(const char* named, const char* config, const char* home) {
    if (named && named[0])
        return named;
    if (config && config[0] == '/')
        return std::string(config) + "/norvdial/phonebook";
    return std::string(home && home[0] ? home : ".") + "/.config/norvdial/phonebook";
}

bool parse_port(const char* text, int* port) {
    if (!text[0] || std::strlen(text) > 5)
        return false;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
        value = value * 10 + (*p - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

bool parse_host_port(const char* text, DialTarget& target) {
    const char* host = text;
    std::size_t host_length;
    const char* port = nullptr;
    if (text[0] == '[') {
        const char* close = std::strchr(text, ']');
        if (!close)
            return false;
        host = text + 1;
        host_length = static_cast<std::size_t>(close - host);
        if (close[1] == ':')
            port = close + 2;
        else if (close[1] != 0)
            return false;
    } else {
        const char* colon = std::strchr(text, ':');
        if (colon && std::strchr(colon + 1, ':'))
            return false; // an IPv6 address needs its brackets
        host_length = colon ? static_cast<std::size_t>(colon - text) : std::strlen(text);
        if (colon)
            port = colon + 1;
    }
    if (host_length == 0 || host_length > host_capacity)
        return false;
    for (std::size_t i = 0; i < host_length; ++i) {
        unsigned char c = static_cast<unsigned char>(host[i]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':')
            return false;
    }
    int port_number = 23;
    if (port && !parse_port(port, &port_number))
        return false;
    std::memcpy(target.host, host, host_length);
    target.host[host_length] = 0;
    target.port = port_number;
    return true;
}

void parse_phonebook(const char* text, std::size_t size, PhoneBook& book) {
    int line_number = 0;
    std::size_t start = 0;
    while (start < size) {
        const void* lf = std::memchr(text + start, '\n', size - start);
        std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
        ++line_number;
        PhoneBookEntry entry;
        int kind = parse_line(text + start, end - start, entry);
        if (kind < 0) {
            if (book.bad_lines++ == 0)
                book.first_bad_line = line_number;
        } else if (kind > 0) {
            if (book.count < phonebook_capacity)
                book.entries[book.count++] = entry;
            else
                book.too_many = true;
        }
        start = end + 1;
    }
}

void read_phonebook(const char* path, PhoneBook& book) {
    book.count = 0;
    book.error = 0;
    book.bad_lines = 0;
    book.first_bad_line = 0;
    book.too_many = false;
    host::UniqueFd fd{::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (fd.fd < 0) {
        book.error = errno;
        return;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            book.error = errno;
            return;
        }
        if (n == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > file_limit) {
            book.error = EFBIG;
            return;
        }
    }
    parse_phonebook(text.data(), text.size(), book);
}

const PhoneBookEntry* phonebook_lookup(const PhoneBook& book, const char* dial) {
    // The number may end at the end of the digits or where a pause begins
    // what is dialed after the call is placed (a charge number, say).
    char digits[128];
    std::size_t ends[64];
    std::size_t n = 0;
    int end_count = 0;
    for (const char* p = dial; *p && n + 1 < sizeof digits; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits[n++] = *p;
        else if (is_pause(*p) && end_count < static_cast<int>(std::size(ends)) - 1 &&
                 (end_count == 0 || ends[end_count - 1] != n))
            ends[end_count++] = n;
    }
    ends[end_count++] = n;
    const PhoneBookEntry* best = nullptr;
    std::size_t best_length = 0;
    for (int i = 0; i < book.count; ++i) {
        const PhoneBookEntry& e = book.entries[i];
        std::size_t length = std::strlen(e.digits);
        if (length <= best_length)
            continue;
        for (int k = 0; k < end_count; ++k) {
            if (ends_with(digits, ends[k], e.digits, length)) {
                best = &e;
                best_length = length;
                break;
            }
        }
    }
    if (best)
        return best;
    // A local call goes out without its area code: a number of local length
    // finds the one entry it ends, none when several areas hold it.
    for (int k = end_count - 1; k >= 0; --k) {
        std::size_t length = ends[k];
        if (length < local_number_digits)
            continue;
        const PhoneBookEntry* only = nullptr;
        int found = 0;
        for (int i = 0; i < book.count; ++i) {
            const PhoneBookEntry& e = book.entries[i];
            if (ends_with(e.digits, std::strlen(e.digits), digits, length) && ++found == 1)
                only = &e;
        }
        if (found == 1)
            return only;
    }
    return nullptr;
}

bool link_kind_word(const char* word, std::size_t size, bool& raw) {
    if (size == 3 && strncasecmp(word, "raw", 3) == 0)
        raw = true;
    else if (size == 6 && strncasecmp(word, "telnet", 6) == 0)
        raw = false;
    else
        return false;
    return true;
}

bool dial_names_host(const char* dial, DialTarget& target) {
    char text[host_capacity + 8];
    std::size_t n = 0;
    bool name_like = false;
    for (const char* p = dial; *p; ++p) {
        if (*p == ' ')
            continue;
        if (n + 1 >= sizeof text)
            return false;
        text[n++] = *p;
    }
    text[n] = 0;
    // A leading T or P chooses tone or pulse dialing, as in ATDT.
    const char* name = text;
    if (std::strchr("TtPp", name[0]) && name[0])
        ++name;
    for (const char* p = name; *p; ++p)
        if (std::isalpha(static_cast<unsigned char>(*p)) || std::strchr(".:[", *p))
            name_like = true;
    if (!name_like || number_shaped(name))
        return false;
    DialTarget parsed;
    if (!parse_host_port(name, parsed))
        return false;
    target = parsed;
    return true;
}

std::string phonebook_problem(const char* path, const PhoneBook& book) {
    std::string text = std::string("Phone book ") + path + ": ";
    if (book.error)
        return text + std::strerror(book.error);
    if (book.bad_lines)
        return text + std::to_string(book.bad_lines) + " bad line" +
               (book.bad_lines > 1 ? "s" : "") + ", the first line " +
               std::to_string(book.first_bad_line);
    if (book.too_many)
        return text + "more than " + std::to_string(phonebook_capacity) + " entries";
    return {};
}

} // namespace netmodem
