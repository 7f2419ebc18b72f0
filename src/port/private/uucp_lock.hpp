// UUCP lock files (/var/lock/LCK..ttyS0) shared with other terminal programs.
#pragma once

#include <cstddef>

namespace port {

// Where lock files live; tests point it elsewhere.
const char* uucp_lock_dir();
void set_uucp_lock_dir(const char* dir);

enum class UucpLockResult { taken, skipped, busy };

// Takes the lock for a device path (symbolic links resolved first), writing
// our PID as ten characters and a newline. A lock whose process is gone is
// taken over. skipped: the lock directory is missing or not writable, so no
// lock file is used. busy: *holder_pid holds the owner. On taken, the lock
// file's path is copied to lock_path.
UucpLockResult uucp_lock(const char* device_path, char* lock_path, std::size_t lock_path_size,
                         int* holder_pid);
// Removes the lock file if it still holds our PID. Async-signal-safe.
void uucp_unlock(const char* lock_path);

} // namespace port
