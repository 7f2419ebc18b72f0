// What the peltar end-to-end tests share.
#pragma once

#include "tmux_session.hpp"

#include <string>

namespace e2e {

inline std::string peltar() {
    return program_path("peltar");
}

// Leaves peltar the way a user does, from its main menu: Esc, then yes to
// the exit question. Returns the exit status (-1 when it did not end).
inline int quit_peltar(const TmuxSession& t) {
    t.keys({"Escape"});
    if (!t.wait_for("Exit - Are You Sure (Y/N)?"))
        return -1;
    t.type("y");
    return t.wait_exit();
}

} // namespace e2e
