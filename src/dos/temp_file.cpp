/*
 * Creates files that must not exist yet and deletes them when their TempFile is removed, reused or
 * destroyed. Each also takes a slot in a static table, while one is free, which a cleanup at exit
 * walks to delete what is left.
 */
#include "dos/temp_file.hpp"

#include "host/fd_io.hpp"
#include "host/terminal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace dos {

namespace {

// The files alive now, kept where a signal handler can reach them without
// allocating, so that a fatal signal or a hang-up removes them too.
constexpr int max_live = 4;

struct LiveFiles {
    char path[max_live][PATH_MAX];
    volatile std::sig_atomic_t used[max_live];
    bool cleanup_registered;
};
LiveFiles live;

void remove_live_files() {
    for (int i = 0; i < max_live; ++i)
        if (live.used[i]) {
            ::unlink(live.path[i]);
            live.used[i] = 0;
        }
}

int remember(const std::string& name) {
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < max_live; ++i)
        if (!live.used[i]) {
            std::memcpy(live.path[i], name.c_str(), name.size() + 1);
            // Set only after the path is copied, so that a handler interrupting here doesn't see a
            // slot marked used with half a name.
            live.used[i] = 1;
            if (!live.cleanup_registered) {
                live.cleanup_registered = true;
                host::at_every_exit(remove_live_files);
            }
            return i;
        }
    return -1;
}

} // namespace

TempFile::~TempFile() {
    remove();
}

CreateResult TempFile::create(const std::string& name) {
    remove();
    int f = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f < 0)
        return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
    fd.reset(f);
    path = name;
    // With four files alive or too long a name this is -1: the file still works, but only remove()
    // deletes it.
    live_slot = remember(name);
    return CreateResult::created;
}

int TempFile::write(const void* data, std::size_t size) {
    return fd.fd >= 0 ? host::write_all(fd.fd, data, size) : -1;
}

int TempFile::close() {
    if (fd.fd < 0)
        return 0;
    // release() gives up ownership first, so the descriptor isn't closed a second time.
    return ::close(fd.release()) == 0 ? 0 : -1;
}

void TempFile::remove() {
    close();
    if (!path.empty())
        ::unlink(path.c_str());
    path.clear();
    // The slot is freed after the unlink; a signal in between merely tries to delete the name
    // again.
    if (live_slot >= 0)
        live.used[live_slot] = 0;
    live_slot = -1;
}

long file_length(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long>(st.st_size);
}

} // namespace dos
