/*
 * Turns input into a member's stored bytes and writes them out behind marker, method and header.
 * The input is run-length coded once, and squeeze and crunch both work on that result. A library
 * is written as its members in turn, then write_library_end.
 */
#include "helpview/pack_member.hpp"

namespace helpview {

PackedMember pack_member(const std::string& input, PackChoice choice) {
    if (choice == PackChoice::store)
        return {method_stored, input};
    std::string runs = encode_runs(input);
    switch (choice) {
    case PackChoice::pack:
        return {method_packed, runs};
    case PackChoice::squeeze:
        return {method_squeezed, squeeze_encode(runs)};
    case PackChoice::crunch:
        return {method_crunched, crunch_encode(runs)};
    default:
        break;
    }
    // The smallest; on a tie the simpler method.
    PackedMember best{method_stored, input};
    // Tried from simple to complex with a strict comparison: at sizes 100, 100, 90 and 90 the
    // squeezed form wins over the crunched one.
    for (PackedMember candidate :
         {PackedMember{method_packed, runs}, PackedMember{method_squeezed, squeeze_encode(runs)},
          PackedMember{method_crunched, crunch_encode(runs)}})
        if (candidate.data.size() < best.data.size())
            best = std::move(candidate);
    return best;
}

bool write_member(ByteSink& out, const MemberHeader& header, const PackedMember& member,
                  bool extended) {
    unsigned char bytes[2 + extended_header_size];
    bytes[0] = member_marker;
    bytes[1] = static_cast<unsigned char>(member.method);
    // The packed size comes from the data itself, whatever the caller's header says; the CRC and
    // unpacked length are taken as given.
    MemberHeader h = header;
    h.packed_size = static_cast<std::uint32_t>(member.data.size());
    encode_member_header(h, extended, bytes + 2);
    std::size_t size = 2 + (extended ? extended_header_size : standard_header_size);
    // The data is not tried once the header has failed.
    return out.write(bytes, size) &&
           out.write(reinterpret_cast<const unsigned char*>(member.data.data()),
                     member.data.size());
}

bool write_library_end(ByteSink& out) {
    const unsigned char end[2] = {member_marker, method_end};
    return out.write(end, 2);
}

} // namespace helpview
