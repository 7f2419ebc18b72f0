// Replacing a file whole: the new contents go into a temporary file beside
// it, created exclusively under a unique name, which is flushed to the disk
// and renamed over the old one. A crash, a full disk or a refused write
// leaves the old file exactly as it was.
#pragma once

#include "host/unique_fd.hpp"
#include <cstddef>
#include <string>

namespace dos {

// What a name to be replaced led to when that was no regular file: a
// replacement never puts a file in place of a folder, a device, a FIFO or a
// socket, nor writes into one.
enum class NotAFile { none, folder, device, fifo, socket, link };

// Whether a symbolic link in the file's place is written through (to a
// regular file) or refused, for files that must stay inside their folder.
enum class Links { follow, refuse };

// Why a file was not replaced: errno of the failing step, or what the name
// led to (error is then 0) and where.
struct ReplaceReport {
    int error = 0;
    NotAFile found = NotAFile::none;
    std::string target;        // the file the name led to, at the end of its links
    bool through_link = false; // the name was a link to target
};

// Why, in a few lower-case words: "it leads to /dev/zero, a device, not a
// file", "it is a symbolic link, not a file", or the system's text of error.
std::string replace_failure_text(const ReplaceReport& report);

struct FileReplacement {
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Removes the temporary file unless it was committed.
    ~FileReplacement();

    // Starts the new contents of path (a Linux path); a symbolic link is
    // written through when it leads to a regular file or to none yet. 0, or
    // -1 with errno set when no temporary file can be made beside it, and
    // with found set when the name leads to something that is no regular
    // file. With Links::refuse a link in its place is refused too, and the
    // file goes in place of the name itself, so that a link made meanwhile
    // is replaced, never followed.
    int begin(const std::string& path, Links links = Links::follow);
    // 0, or -1 with errno set on a failed or short write.
    int write(const void* data, std::size_t size);
    // Flushes the new contents to the disk and puts them in place of the
    // old file, keeping its permissions. 0, or -1 with errno set on failure;
    // the old file is then untouched and the temporary file gone.
    int commit();
    // Gives the new contents up.
    void discard();

    host::UniqueFd fd; // the temporary file, open for writing
    std::string temp;
    std::string target;
    NotAFile found = NotAFile::none; // why begin refused, when it did

    // What went wrong, for a failed begin or commit, with errno as it is.
    ReplaceReport report(const std::string& path) const;
};

// The whole of contents in place of the file at a Linux path: 0, or -1 with
// errno and report (when given) saying why; the old file is then untouched.
int replace_file(const std::string& path, const std::string& contents,
                 ReplaceReport* report = nullptr);

} // namespace dos
