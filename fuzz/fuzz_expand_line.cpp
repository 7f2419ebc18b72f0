// Fuzzes address line expansion: the input's first line is the source line,
// each further line a field of the record in hand (at most a record's worth,
// as the data file gives them). The line is expanded with each limit the
// program uses into a buffer of limit + 1 bytes followed by guard bytes;
// nothing may be written past the terminator.
#include "fuzz_support.hpp"

#include "label/address_block.hpp"
#include "label/merge_file.hpp"
#include "label/private/merge_state.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr unsigned char guard_byte = 0xA5;
constexpr int guard_size = 16;

// Fills the field table the way split_record leaves it: texts in the split
// buffer, each ended by a NUL.
void set_fields(const std::uint8_t* data, std::size_t size) {
    label::MergeFile& m = label::merge_file();
    std::size_t fill = 0;
    std::size_t start = 0;
    m.field_count = 0;
    while (start < size && m.field_count < label::max_fields) {
        std::size_t end = start;
        while (end < size && data[end] != '\n' && data[end] != '\0')
            ++end;
        std::size_t length = end - start;
        if (fill + length + 1 > sizeof m.split)
            break;
        std::memcpy(m.split + fill, data + start, length);
        m.split[fill + length] = '\0';
        m.fields[m.field_count++] = m.split + fill;
        fill += length + 1;
        start = end + 1;
    }
}

bool plain(const std::string& source) {
    return source.find_first_of("<^\\") == std::string::npos;
}

void expand_with_limit(const std::string& source, int limit) {
    // The source sits in a buffer of its own size, so reading past its end
    // is caught too.
    std::unique_ptr<char[]> in(new char[source.size() + 1]);
    std::memcpy(in.get(), source.c_str(), source.size() + 1);
    const std::size_t out_size = static_cast<std::size_t>(limit) + 1 + guard_size;
    std::unique_ptr<unsigned char[]> out(new unsigned char[out_size]);
    std::memset(out.get(), guard_byte, out_size);

    int n = label::expand_line(reinterpret_cast<char*>(out.get()), in.get(), limit);
    fuzz::require(n >= 0 && n <= limit, "the length is within the limit");
    fuzz::require(out[static_cast<std::size_t>(n)] == '\0', "the text is terminated at its length");
    for (std::size_t i = static_cast<std::size_t>(n) + 1; i < out_size; ++i)
        fuzz::require(out[i] == guard_byte, "nothing written past the terminator");

    if (plain(in.get())) {
        // Without references or escapes the line is copied as it stands,
        // trimmed, up to the limit.
        std::string copied = std::string(in.get()).substr(0, static_cast<std::size_t>(limit));
        fuzz::require(
            copied == std::string(reinterpret_cast<char*>(out.get()), static_cast<std::size_t>(n)),
            "a plain line is copied");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t end = 0;
    while (end < size && data[end] != '\n')
        ++end;
    std::string source(reinterpret_cast<const char*>(data), end);
    source = source.substr(0, source.find('\0'));
    if (end < size)
        set_fields(data + end + 1, size - end - 1);
    else
        label::merge_file().field_count = 0;

    // Label lines, envelope lines, printer strings.
    for (int limit : {37, 78, 80})
        expand_with_limit(source, limit);
    label::reset_merge_file();
    return 0;
}
