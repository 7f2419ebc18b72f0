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

// In a menu or form: the item of the hot letter, a value typed into its
// field and Enter; true once the screen shows what it should then.
inline bool enter_value(const TmuxSession& t, const std::string& hot, const std::string& value,
                        const std::string& shown) {
    t.type(hot);
    t.type(value);
    t.keys({"Enter"});
    return t.wait_for(shown);
}

// In the setup menu: the current settings saved into the options file
// typed; true once the prompt has gone.
inline bool save_options_as(const TmuxSession& t, const std::string& name) {
    t.type("S");
    if (!t.wait_for("Options File:"))
        return false;
    t.type(name);
    t.keys({"Enter"});
    return t.wait_until_gone("Options File:");
}

// From the main menu: a label run over a range of records, first and last
// typed over what the two prompts offer (an empty one takes the offer); the
// ending prompt must offer offered_last, when it is given. True once both
// prompts were answered.
inline bool start_label_run(const TmuxSession& t, const std::string& first,
                            const std::string& last, const std::string& offered_last = "") {
    t.type("P");
    if (!t.wait_for("Beginning Record Number:"))
        return false;
    if (!first.empty())
        t.type(first);
    t.keys({"Enter"});
    if (!t.wait_for("Ending Record Number: " + offered_last))
        return false;
    if (!last.empty())
        t.type(last);
    t.keys({"Enter"});
    return true;
}

} // namespace e2e
