// UUCP lock files (/var/lock/LCK..ttyS0) shared with other terminal programs.
#pragma once

#include <cstddef>
#include <string>

namespace port {

// Where lock files live; tests point it elsewhere.
const char* uucp_lock_dir();
void set_uucp_lock_dir(const char* dir);

enum class UucpLockResult { taken, skipped, busy, not_a_lock };

// Takes the lock for a device path (symbolic links resolved first), writing
// our PID as ten characters and a newline. A lock whose process is gone is
// taken over, in one rename under the old lock's flock, never by reading it
// and then deleting it. skipped: the lock directory is missing or not
// writable, so no lock file is used. busy: *holder_pid holds the owner.
// not_a_lock: something that is no regular file (a FIFO, a device, a
// folder, a link) has the lock's name; it is never opened in a way that
// could block, nor followed. On taken, the lock file's path is copied to
// lock_path.
UucpLockResult uucp_lock(const char* device_path, char* lock_path, std::size_t lock_path_size,
                         int* holder_pid);
// The lock file's path for a device path.
std::string uucp_lock_path(const char* device_path);
// Removes the lock file if it is a regular file that still holds our PID.
// Async-signal-safe.
void uucp_unlock(const char* lock_path);

} // namespace port
