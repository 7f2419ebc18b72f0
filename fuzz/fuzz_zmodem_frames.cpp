// The ZModem reader: first byte: the size of the reads the bytes arrive in
// (1 to 64); the rest: what a far end sends, read as the receiver reads it
// (a ZFILE, ZDATA or ZSINIT header is followed by its subpackets). The same
// frames come out however the reads cut the bytes; a header or subpacket
// that comes out is one the writer gives back the same when it is written
// again; no subpacket grows past its limit; a name in a file offer, made
// safe, can name only a plain file in the download folder.
#include "fuzz_support.hpp"
#include "serial/download_names.hpp"
#include "serial/private/batch_file_info.hpp"
#include "serial/zmodem_frame.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Frame {
    serial::ZEvent event;
    std::string bytes; // the header's type and four bytes, or the data and its frame end
};

bool carries_data(unsigned char type) {
    return type == serial::zfile || type == serial::zdata || type == serial::zsinit;
}

std::vector<Frame> read_frames(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
    auto reader = std::make_unique<serial::ZmodemReader>();
    serial::zmodem_reader_reset(*reader);
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < size;) {
        std::size_t count = size - at < chunk ? size - at : chunk;
        std::size_t used = 0;
        serial::ZEvent event = serial::zmodem_feed(*reader, data + at, count, &used);
        fuzz::require(used > 0 && used <= count, "every read takes a byte or more, within it");
        fuzz::require(reader->size <= serial::zmodem_max_subpacket, "a subpacket keeps its limit");
        at += used;
        if (event == serial::ZEvent::none)
            continue;
        Frame frame{event, {}};
        if (event == serial::ZEvent::header) {
            const serial::ZHeader& h = reader->header;
            frame.bytes.assign(1, static_cast<char>(h.type));
            frame.bytes.append(reinterpret_cast<const char*>(h.bytes), 4);
            if (carries_data(h.type))
                serial::zmodem_expect_data(*reader, h.encoding == serial::zbin32);
        } else if (event == serial::ZEvent::data) {
            frame.bytes.assign(reinterpret_cast<const char*>(reader->data),
                               static_cast<std::size_t>(reader->size));
            frame.bytes += static_cast<char>(reader->frame_end);
        }
        frames.push_back(frame);
    }
    return frames;
}

// The header written again and read back.
void check_header_round_trip(const std::string& bytes) {
    serial::ZHeader h;
    h.type = static_cast<unsigned char>(bytes[0]);
    std::memcpy(h.bytes, bytes.data() + 1, 4);
    for (int form = 0; form < 3; ++form) {
        std::string out;
        if (form == 0)
            serial::zmodem_put_hex_header(out, h);
        else
            serial::zmodem_put_binary_header(out, h, form == 2, true);
        auto frames =
            read_frames(reinterpret_cast<const std::uint8_t*>(out.data()), out.size(), out.size());
        fuzz::require(!frames.empty() && frames[0].event == serial::ZEvent::header &&
                          frames[0].bytes == bytes,
                      "a header written again reads back the same");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    std::size_t chunk = data[0] % 64 + 1;
    ++data;
    --size;
    std::vector<Frame> whole = read_frames(data, size, size == 0 ? 1 : size);
    std::vector<Frame> cut = read_frames(data, size, chunk);
    fuzz::require(whole.size() == cut.size(), "the same frames however the reads cut the bytes");
    for (std::size_t i = 0; i < whole.size(); ++i)
        fuzz::require(whole[i].event == cut[i].event && whole[i].bytes == cut[i].bytes,
                      "the same frames however the reads cut the bytes");
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const Frame& f = whole[i];
        if (f.event == serial::ZEvent::header) {
            check_header_round_trip(f.bytes);
            continue;
        }
        if (f.event != serial::ZEvent::data)
            continue;
        // The subpacket written again, with every control escaped, reads back.
        std::string out;
        unsigned char frame_end = static_cast<unsigned char>(f.bytes.back());
        std::size_t length = f.bytes.size() - 1;
        for (bool crc32 : {false, true}) {
            out.clear();
            serial::zmodem_put_binary_header(out, serial::zheader_at(serial::zdata, 0), crc32,
                                             true);
            serial::zmodem_put_subpacket(out,
                                         reinterpret_cast<const unsigned char*>(f.bytes.data()),
                                         length, frame_end, crc32, crc32);
            auto again =
                read_frames(reinterpret_cast<const std::uint8_t*>(out.data()), out.size(), 7);
            fuzz::require(again.size() == 2 && again[1].event == serial::ZEvent::data &&
                              again[1].bytes == f.bytes,
                          "a subpacket written again reads back the same");
        }
        serial::OfferedFile offered;
        if (serial::parse_file_info(reinterpret_cast<const unsigned char*>(f.bytes.data()), length,
                                    &offered)) {
            std::string safe = serial::download_safe_name(offered.name);
            fuzz::require(safe.size() <= static_cast<std::size_t>(serial::download_name_capacity),
                          "a safe name keeps its capacity");
            fuzz::require(safe.find_first_of("/\\") == std::string::npos,
                          "a safe name has no folders");
            fuzz::require(safe.empty() || (safe[0] != '.' && safe[0] != ' '),
                          "a safe name is not hidden, nor . or ..");
            for (char c : safe)
                fuzz::require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F,
                              "a safe name has no control characters");
            fuzz::require(offered.size >= -1, "a size is known or unknown");
        }
    }
    return 0;
}
