// A value that a move takes, leaving the empty value in its place: a struct
// whose members are such values, owned handles and plain data moves with its
// defaulted moves and leaves the other empty.
#pragma once

#include <utility>

namespace host {

template <typename T, T empty = T{}> struct ResetOnMove {
    T value = empty;

    ResetOnMove() = default;
    ResetOnMove(T v) : value(v) {}
    ResetOnMove(ResetOnMove&& other) noexcept : value(std::exchange(other.value, empty)) {}
    ResetOnMove& operator=(ResetOnMove&& other) noexcept {
        value = std::exchange(other.value, empty);
        return *this;
    }
    // Between two such values the value is copied, as between plain ones.
    ResetOnMove& operator=(const ResetOnMove& other) {
        value = other.value;
        return *this;
    }
    ResetOnMove& operator=(const T& v) {
        value = v;
        return *this;
    }
    operator T&() { return value; }
    operator const T&() const { return value; }
};

} // namespace host
