// Fuzzes what the network modem reads from outside: the input is fed to
// the command line collector and interpreter byte by byte, as the computer
// would send it, and read as a phone book in which each of its lines is
// then looked up as a dial string. Every result keeps to its buffers, the
// registers keep their range, and every phone book entry found is one the
// book holds.
#include "fuzz_support.hpp"

#include "netmodem/private/commands.hpp"
#include "netmodem/private/phonebook.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void fuzz_commands(const std::uint8_t* data, std::size_t size) {
    netmodem::ModemRegisters r;
    netmodem::modem_registers_reset(r);
    netmodem::CommandCollector c;
    for (std::size_t i = 0; i < size; ++i) {
        netmodem::CollectResult result = netmodem::collect_command_byte(c, r, data[i]);
        fuzz::require(c.length >= 0 && c.length <= netmodem::command_line_capacity,
                      "the line keeps its capacity");
        if (result != netmodem::CollectResult::line)
            continue;
        fuzz::require(std::strlen(c.line) <= netmodem::command_line_capacity, "a line is cut");
        netmodem::CommandOutcome out = netmodem::run_command_line(r, c.line);
        fuzz::require(std::strlen(out.dial) <= netmodem::command_line_capacity,
                      "a dial string fits");
        fuzz::require(std::memchr(out.info, 0, sizeof out.info) != nullptr, "info is terminated");
        char text[32];
        std::size_t n = netmodem::format_result(r, out.result, text, sizeof text);
        fuzz::require(n < sizeof text && text[n] == 0, "a result fits its buffer");
        netmodem::DialTarget target;
        if (netmodem::dial_names_host(out.dial, target))
            fuzz::require(target.port >= 1 && target.port <= 65535 && target.host[0],
                          "a host dialed has a name and a port");
    }
}

void fuzz_phonebook(const std::uint8_t* data, std::size_t size) {
    auto book = std::make_unique<netmodem::PhoneBook>();
    const char* text = reinterpret_cast<const char*>(data);
    netmodem::parse_phonebook(text, size, *book);
    fuzz::require(book->count >= 0 && book->count <= netmodem::phonebook_capacity,
                  "within capacity");
    for (int i = 0; i < book->count; ++i) {
        const netmodem::PhoneBookEntry& e = book->entries[i];
        fuzz::require(e.digits[0] != 0, "an entry has digits");
        fuzz::require(e.target.port >= 1 && e.target.port <= 65535, "a port in range");
    }
    std::size_t start = 0;
    while (start < size) {
        const void* lf = std::memchr(text + start, '\n', size - start);
        std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : size;
        char dial[netmodem::command_line_capacity + 1];
        std::size_t length = std::min(end - start, sizeof dial - 1);
        std::memcpy(dial, text + start, length);
        dial[length] = 0;
        const netmodem::PhoneBookEntry* found = netmodem::phonebook_lookup(*book, dial);
        fuzz::require(!found || (found >= book->entries && found < book->entries + book->count),
                      "a number found is one of the book's");
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_commands(data, size);
    fuzz_phonebook(data, size);
    return 0;
}
