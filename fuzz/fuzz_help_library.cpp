// Fuzzes the help library reader: the member scan with its recovery and
// every decoder, over any bytes. The first byte picks the header size the
// scan starts with and whether a key is applied. No member ever unpacks to
// more than its declared length.
#include "helpview/library_scan.hpp"
#include "helpview/unpack.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    helpview::MemorySource source(data + 1, size - 1);
    helpview::ByteReader reader(source);
    helpview::LibraryScan scan;
    scan.reader = &reader;
    scan.standard_headers = (flags & 1) != 0;
    helpview::begin_library(scan);
    const char* key = (flags & 2) != 0 ? "KEY" : "";
    helpview::MemberHeader header;
    helpview::ScanNotes notes;
    // Every header read moves the reader on, so the scan ends with the data.
    while (helpview::read_member_header(scan, &header, &notes)) {
        helpview::MemorySink sink;
        sink.limit = 1 << 20;
        helpview::UnpackResult r =
            helpview::unpack_member(reader, sink, header, scan.member_method, key);
        if (r.length > header.unpacked_length)
            std::abort();
        char name[helpview::member_name_field];
        char pattern[] = "M?IN*.T*";
        for (std::size_t i = 0; i < sizeof name; ++i)
            name[i] = header.name[i];
        helpview::match_name(name, pattern);
    }
    return 0;
}
