// Names of received files in the download folder. A name from the far end
// is reduced to its last path component, stripped of control characters and
// leading dots and cut to download_name_capacity bytes, so that it can only
// name a plain file inside the folder, and never a hidden one.
//
// A file is received under a hidden partial name and takes its own name
// only once it is whole. A ZModem file's partial name carries what the
// sender said of it (name, size, modification time): when a transfer breaks
// off, the partial is kept, and an offer of the same name, size and time
// later resumes it where it stopped.
#pragma once

#include <string>

namespace serial {

inline constexpr int download_name_capacity = 100;

// "" when nothing of the name is left.
std::string download_safe_name(const std::string& offered);

// The hidden partial of a safe name: with the sender's size and time when
// it can be resumed, else with a number that makes it unique.
std::string resumable_partial_name(const std::string& safe, long long size, long long mtime);
std::string scratch_partial_name(const std::string& safe, int number);

// The name for the n-th try at a free one: NAME, then NAME.1, NAME.2 ...
std::string numbered_name(const std::string& safe, int n);

} // namespace serial
