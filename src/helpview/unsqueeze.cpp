// Squeezed members: a Huffman tree of at most 256 nodes, then the coded
// bytes, least significant bit first, ending at the end-of-data leaf.
#include "helpview/private/unpack_state.hpp"

namespace helpview {

namespace {

constexpr int max_nodes = 256;
constexpr int end_of_data_leaf = -257;

struct SqueezeTree {
    std::int16_t child[max_nodes][2];
    int nodes;
};

int read_word(Unpacker& u) {
    int low = u.read_packed_byte();
    int high = u.read_packed_byte();
    if (low < 0)
        low = 0;
    if (high < 0)
        high = 0;
    return static_cast<std::int16_t>(low | high << 8);
}

bool child_in_tree(int child, int nodes) {
    return child >= end_of_data_leaf && child < nodes;
}

} // namespace

UnpackStatus unsqueeze(Unpacker& u) {
    SqueezeTree tree;
    int n = read_word(u);
    if (n < 0 || n > max_nodes)
        return UnpackStatus::tree_too_large;
    tree.nodes = n > 0 ? n : 1;
    tree.child[0][0] = tree.child[0][1] = end_of_data_leaf;
    bool sound = true;
    for (int i = 0; i < n; ++i) {
        for (int bit = 0; bit < 2; ++bit) {
            int child = read_word(u);
            tree.child[i][bit] = static_cast<std::int16_t>(child);
            sound = sound && child_in_tree(child, tree.nodes);
        }
    }
    // A child pointing outside the tree could only be followed into
    // nowhere: the member is damaged.
    if (!sound)
        return UnpackStatus::damaged;

    int current = 0;
    int bits_left = 0;
    while (!u.stopped()) {
        int node = 0;
        while (node >= 0) {
            if (bits_left == 0) {
                current = u.read_packed_byte();
                if (current < 0)
                    return UnpackStatus::ok;
                bits_left = 8;
            }
            node = tree.child[node][current & 1];
            current >>= 1;
            --bits_left;
        }
        if (node == end_of_data_leaf)
            return UnpackStatus::ok;
        u.expand_runs(static_cast<unsigned char>(-(node + 1)));
    }
    return UnpackStatus::ok;
}

} // namespace helpview
