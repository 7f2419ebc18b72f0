/*
 * Turns failure codes into short phrases for the user and shows them on screen until a key is
 * pressed. The three text functions only choose words: one works from an errno value, one puts
 * what the name leads to ahead of the errno, and one covers typesetting. Their results suit the
 * reason argument of report_problem, which treats an empty string like null and leaves the reason
 * out. The screen row used for the reason is borrowed, so its cells are saved before the drawing
 * and copied back after the key.
 */
#include "label/problem_report.hpp"

#include "dos/replace_file.hpp"
#include "host/video_memory.hpp"
#include "label/main_screen.hpp"
#include "screen/primitives.hpp"
#include "screen/toolkit_state.hpp"
#include "typeset/pdf_document.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace label {

const char* file_error_text(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "The Disk Is Full";
    case EFBIG:
        return "The File Would Be Too Large";
    case EACCES:
    case EPERM:
        return "Permission Denied";
    case EROFS:
        return "The Disk Is Read-Only";
    case ENOENT:
    case ENOTDIR:
        return "No Such Folder";
    case EISDIR:
        return "That Name Is A Folder";
    case EIO:
        return "The Disk Cannot Be Read Or Written";
    default:
        // This text belongs to the C library and a later strerror call may overwrite it, so use or
        // copy it before then.
        return std::strerror(error);
    }
}

const char* replace_error_text(const dos::ReplaceReport& report) {
    switch (report.found) {
    case dos::NotAFile::none:
        // The name itself was no obstacle, so the errno below gives the reason.
        break;
    case dos::NotAFile::folder:
        return "That Name Leads To A Folder, Not A File";
    case dos::NotAFile::device:
        return "That Name Leads To A Device, Not A File";
    case dos::NotAFile::fifo:
        return "That Name Leads To A FIFO, Not A File";
    case dos::NotAFile::socket:
        return "That Name Leads To A Socket, Not A File";
    case dos::NotAFile::link:
        return "That Name Is A Symbolic Link, Not A File";
    }
    return file_error_text(report.error);
}

// Returned by value because the font name is joined in; a caller passing c_str() on must keep the
// string alive meanwhile.
std::string typeset_problem_text(const typeset::TypesetProblem& problem) {
    using typeset::TypesetFailure;
    switch (problem.failure) {
    case TypesetFailure::none:
        return "";
    case TypesetFailure::no_such_font:
        return "There Is No Font Named " + problem.font;
    case TypesetFailure::not_monospaced:
        return "The Font " + problem.font + " Has No Fixed-Pitch Face";
    case TypesetFailure::bad_format:
        return "The Page Or Its Pitch Cannot Be Printed";
    case TypesetFailure::write_failed:
        return "The PDF Could Not Be Written";
    case TypesetFailure::pdf_failed:
        return "The PDF Could Not Be Made";
    }
    return "";
}

int report_problem(const char* message, const char* reason, const char* hint) {
    // Row 13 (the data window's frame) is given back after the key; row 12
    // keeps the message.
    host::Cell* frame_row = host::video().cells + 13 * host::screen_cols;
    host::Cell frame[host::screen_cols];
    std::copy(frame_row, frame_row + host::screen_cols, frame);
    clear_row(12, 1, 78);
    screen::put_text(12, 2, screen::reverse_attr(), message);
    // Two blanks part message and hint: a message of 25 characters fills columns 2 to 26 and the
    // hint starts at 29.
    if (hint != nullptr)
        screen::put_text(12, 4 + static_cast<int>(std::strlen(message)), screen::reverse_attr(),
                         hint);
    if (reason != nullptr && *reason != '\0') {
        clear_row(13, 1, 78);
        screen::put_text(13, 2, screen::reverse_attr(), reason);
    }
    int key = screen::read_key();
    // Only after the key, or the reason would vanish before it could be read.
    std::copy(frame, frame + host::screen_cols, frame_row);
    return key;
}

} // namespace label
