/*
 * Unpacks one library member: fills a decoder state on the heap, runs the decoder chosen by the
 * method number, and returns status, checksum and length. The decoders pull packed bytes through
 * that state and push their output back into it. Whatever way decoding ends, the library is then
 * moved past the member's packed bytes.
 */
#include "helpview/private/unpack_state.hpp"

#include <cstring>
#include <memory>
#include <new>

namespace helpview {

namespace {

void copy_stored(Unpacker& u) {
    // A negative value ends the input. The byte is fetched before stopped() is asked, so one
    // fetched after a stop is dropped.
    for (int c; (c = u.read_packed_byte()) >= 0 && !u.stopped();)
        u.put_byte(static_cast<unsigned char>(c));
}

void unpack_runs(Unpacker& u) {
    for (int c; (c = u.read_packed_byte()) >= 0 && !u.stopped();)
        u.expand_runs(static_cast<unsigned char>(c));
}

} // namespace

UnpackResult unpack_member(ByteReader& library, ByteSink& out, const MemberHeader& header,
                           int method, const char* key) {
    std::unique_ptr<Unpacker> u(new (std::nothrow) Unpacker);
    if (!u) {
        // Passed over even without a decoder, so the reader still ends up behind this member.
        library.skip(header.packed_size);
        return {UnpackStatus::out_of_memory, 0, 0, 0};
    }
    u->library = &library;
    u->remaining = header.packed_size;
    u->key_length = key != nullptr ? std::strlen(key) : 0;
    // A key of length 0 is handled like a null one.
    u->key = u->key_length > 0 ? reinterpret_cast<const unsigned char*>(key) : nullptr;
    u->key_pos = 0;
    u->crc = 0;
    u->run_state = RunState::literal;
    u->last_byte = 0;
    u->out = &out;
    u->write_failed = false;
    u->limit = header.unpacked_length;
    u->overran = false;
    u->length = 0;
    u->out_fill = 0;

    UnpackResult result{UnpackStatus::ok, 0, 0, 0};
    switch (method) {
    case method_stored:
        copy_stored(*u);
        break;
    case method_packed:
        unpack_runs(*u);
        break;
    case method_squeezed:
        result.status = unsqueeze(*u);
        break;
    case method_crunched:
        result.status = uncrunch(*u, &result.detail);
        break;
    default:
        result.status = UnpackStatus::refused;
        break;
    }
    u->flush();
    // A decoder that met its end before the last stored byte leaves the rest
    // unread; pass over it so the next header is found where it is.
    library.skip(u->remaining);
    // A failed write outranks an overrun, which outranks the decoder's own status; the checksum is
    // compared only while the status is still ok.
    result.crc = u->crc;
    result.length = u->length;
    if (u->write_failed)
        result.status = UnpackStatus::write_failed;
    else if (u->overran)
        result.status = UnpackStatus::damaged;
    else if (result.status == UnpackStatus::ok && u->crc != header.crc)
        result.status = UnpackStatus::crc_error;
    return result;
}

} // namespace helpview
