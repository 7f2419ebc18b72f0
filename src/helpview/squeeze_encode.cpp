// Huffman coding for squeezed members. Codes are kept to 16 bits, as other
// readers of the format expect, by flattening the counts when a tree grows
// deeper.
#include "helpview/pack_member.hpp"

#include <algorithm>
#include <cstdint>
#include <queue>
#include <vector>

namespace helpview {

namespace {

constexpr int symbols = 257; // 256 bytes and the end of data
constexpr int end_symbol = 256;
constexpr int longest_code = 16;

struct Node {
    std::uint64_t weight;
    int child[2]; // >= 0 node index, < 0 symbol -(s + 1)
    int order;    // ties broken by creation order, for a stable tree
};

struct Tree {
    std::vector<Node> nodes; // internal nodes; the root is last
    int root_child = 0;      // the single leaf when there is no internal node
};

Tree build_tree(const std::vector<std::uint64_t>& counts) {
    struct Item {
        std::uint64_t weight;
        int order;
        int ref;
        bool operator>(const Item& o) const {
            return weight != o.weight ? weight > o.weight : order > o.order;
        }
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    int order = 0;
    for (int s = 0; s < symbols; ++s)
        if (counts[s] > 0)
            queue.push({counts[s], order++, -(s + 1)});
    Tree tree;
    if (queue.size() == 1) {
        tree.root_child = queue.top().ref;
        return tree;
    }
    while (queue.size() > 1) {
        Item a = queue.top();
        queue.pop();
        Item b = queue.top();
        queue.pop();
        tree.nodes.push_back({a.weight + b.weight, {a.ref, b.ref}, order});
        queue.push({a.weight + b.weight, order++, static_cast<int>(tree.nodes.size()) - 1});
    }
    return tree;
}

int depth_of(const Tree& tree, int node) {
    int deepest = 0;
    for (int ref : tree.nodes[node].child)
        if (ref >= 0)
            deepest = std::max(deepest, depth_of(tree, ref));
    return deepest + 1;
}

struct Code {
    std::uint32_t bits = 0; // first bit in bit 0
    int length = 0;
};

void assign_codes(const Tree& tree, int node, std::uint32_t bits, int length,
                  std::vector<Code>& codes) {
    for (int bit = 0; bit < 2; ++bit) {
        int ref = tree.nodes[node].child[bit];
        std::uint32_t b = bits | static_cast<std::uint32_t>(bit) << length;
        if (ref >= 0)
            assign_codes(tree, ref, b, length + 1, codes);
        else
            codes[-ref - 1] = {b, length + 1};
    }
}

void put_word(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

} // namespace

std::string squeeze_encode(const std::string& runs) {
    std::vector<std::uint64_t> counts(symbols, 0);
    for (unsigned char c : runs)
        ++counts[c];
    counts[end_symbol] = 1;

    Tree tree = build_tree(counts);
    while (!tree.nodes.empty() &&
           depth_of(tree, static_cast<int>(tree.nodes.size()) - 1) > longest_code) {
        for (auto& c : counts)
            if (c > 0)
                c = c / 2 + 1;
        tree = build_tree(counts);
    }

    std::string out;
    if (tree.nodes.empty()) {
        // Only the end of data. An empty tree would stand for it, but other
        // readers want a node: one whose both children end the data.
        put_word(out, 1);
        put_word(out, -257);
        put_word(out, -257);
        out += '\0';
        return out;
    }
    // The reader starts at node 0: number the nodes root first.
    int n = static_cast<int>(tree.nodes.size());
    std::vector<int> number(n, -1);
    std::vector<int> order;
    order.push_back(n - 1);
    number[n - 1] = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (int ref : tree.nodes[order[i]].child)
            if (ref >= 0) {
                number[ref] = static_cast<int>(order.size());
                order.push_back(ref);
            }
    put_word(out, n);
    for (int node : order)
        for (int ref : tree.nodes[node].child)
            put_word(out, ref >= 0 ? number[ref] : ref);

    std::vector<Code> codes(symbols);
    assign_codes(tree, n - 1, 0, 0, codes);
    std::uint32_t acc = 0;
    int filled = 0;
    auto emit = [&](const Code& code) {
        for (int i = 0; i < code.length; ++i) {
            acc |= ((code.bits >> i) & 1u) << filled;
            if (++filled == 8) {
                out += static_cast<char>(acc);
                acc = 0;
                filled = 0;
            }
        }
    };
    out.reserve(out.size() + runs.size());
    for (unsigned char c : runs)
        emit(codes[c]);
    emit(codes[end_symbol]);
    if (filled > 0)
        out += static_cast<char>(acc);
    return out;
}

} // namespace helpview
