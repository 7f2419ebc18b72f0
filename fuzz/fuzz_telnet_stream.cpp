// Fuzzes what a telnet far side sends the network modem: the input after
// its first byte is received in one piece and again in pieces of the size
// the first byte gives, as reads from the network may cut it anywhere.
// Both give the same data for the computer and the same replies, and
// neither grows by more than the link's bounds.
#include "fuzz_support.hpp"

#include "netmodem/private/telnet.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct Received {
    std::string port;
    std::string net;
    bool failed = false;
};

std::string take(netmodem::ByteQueue& queue) {
    std::string text(reinterpret_cast<const char*>(queue.front()), queue.size());
    queue.clear();
    return text;
}

Received receive(const std::uint8_t* data, std::size_t size, std::size_t piece) {
    // The queues are large: made once, emptied for each run.
    static auto to_port = std::make_unique<netmodem::ByteQueue>();
    static auto to_net = std::make_unique<netmodem::ByteQueue>();
    to_port->clear();
    netmodem::TelnetLink link;
    fuzz::require(netmodem::telnet_link_start(link, *to_port, *to_net) == 0, "libtelnet starts");
    to_net->clear(); // our own offers
    Received got;
    for (std::size_t from = 0; from < size; from += piece) {
        std::size_t n = std::min(piece, size - from);
        std::size_t port_before = to_port->size(), net_before = to_net->size();
        netmodem::telnet_link_receive(link, data + from, n);
        fuzz::require(to_port->size() - port_before <= 2 * n + 3, "data keeps its bound");
        fuzz::require(to_net->size() - net_before <= 2 * n + 3 + netmodem::terminal_answer_bytes,
                      "replies keep their bound");
        // Emptied as the modem's thread empties them.
        got.port += take(*to_port);
        got.net += take(*to_net);
    }
    got.failed = link.failed;
    netmodem::telnet_link_stop(link);
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192)
        return 0;
    std::size_t piece = 1 + data[0] % 64;
    Received whole = receive(data + 1, size - 1, size);
    Received pieces = receive(data + 1, size - 1, piece);
    fuzz::require(whole.port == pieces.port, "the same data whatever the reads");
    fuzz::require(whole.net == pieces.net, "the same replies whatever the reads");
    fuzz::require(whole.failed == pieces.failed, "the same failure whatever the reads");
    return 0;
}
