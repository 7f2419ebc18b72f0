// Writing a whole file safely: a temporary file beside it, then a rename.
// A symbolic link is followed: the file it points to is replaced, when that
// is a regular file; a link to a device, a FIFO or a folder is refused.
#include "dos/replace_file.hpp"

#include "dos/dos_file.hpp"
#include "host/fd_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dos {

namespace {
// The file a path names at the end of its symbolic links (the path itself
// when it is none), so that a link is written through and stays a link.
// Empty for a loop of links.
std::string link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= to.size())
            return {};
        to.resize(static_cast<std::size_t>(n));
        std::string::size_type slash = path.rfind('/');
        if (to[0] != '/' && slash != std::string::npos)
            to = path.substr(0, slash + 1) + to; // relative to the link's folder
        path = to;
    }
    return {};
}

// What an existing entry is when it is no regular file; none for a regular
// file and for a name that does not exist yet.
NotAFile kind_of(const std::string& path, Links links) {
    struct stat st;
    int found = links == Links::follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (found != 0 || S_ISREG(st.st_mode))
        return NotAFile::none;
    if (S_ISLNK(st.st_mode))
        return NotAFile::link;
    if (S_ISDIR(st.st_mode))
        return NotAFile::folder;
    if (S_ISFIFO(st.st_mode))
        return NotAFile::fifo;
    if (S_ISSOCK(st.st_mode))
        return NotAFile::socket;
    return NotAFile::device;
}

// The mode a new file gets: the old file's, else what the umask leaves.
mode_t target_mode(const std::string& target) {
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
        return old.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

std::string replace_failure_text(const ReplaceReport& report) {
    // In the order of NotAFile.
    static constexpr const char* kinds[] = {"",       "a folder", "a device",
                                            "a FIFO", "a socket", "a symbolic link"};
    if (report.found == NotAFile::none)
        return std::strerror(report.error);
    const char* kind = kinds[static_cast<int>(report.found)];
    if (report.through_link)
        return "it leads to " + report.target + ", " + kind + ", not a file";
    return std::string("it is ") + kind + ", not a file";
}

ReplaceReport FileReplacement::report(const std::string& path) const {
    ReplaceReport r;
    r.found = found;
    r.error = found == NotAFile::none ? errno : 0;
    r.target = target.empty() ? path : target;
    r.through_link = r.target != path;
    return r;
}

FileReplacement::~FileReplacement() {
    discard();
}

int FileReplacement::begin(const std::string& path, Links links) {
    discard();
    found = NotAFile::none;
    target = links == Links::follow ? link_target(path) : path;
    if (target.empty()) {
        errno = ELOOP;
        return -1;
    }
    found = kind_of(target, links);
    if (found != NotAFile::none) {
        errno = found == NotAFile::folder ? EISDIR : EINVAL;
        return -1;
    }
    std::string::size_type slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    temp = dir + "." + base + ".XXXXXX";
    fd.reset(::mkostemp(temp.data(), O_CLOEXEC)); // created exclusively
    if (fd.fd < 0) {
        temp.clear();
        return -1;
    }
    if (::fchmod(fd.fd, target_mode(target)) != 0) {
        discard();
        return -1;
    }
    return 0;
}

int FileReplacement::write(const void* data, std::size_t size) {
    if (fd.fd < 0) {
        errno = EBADF;
        return -1;
    }
    return host::write_all(fd.fd, data, size);
}

int FileReplacement::commit() {
    if (fd.fd < 0) {
        errno = EBADF;
        return -1;
    }
    bool ok = ::fsync(fd.fd) == 0;
    int why = errno;
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        temp.clear();
        return 0;
    }
    if (ok)
        why = errno;
    discard();
    errno = why;
    return -1;
}

void FileReplacement::discard() {
    int why = errno;
    fd.reset();
    if (!temp.empty())
        ::unlink(temp.c_str());
    temp.clear();
    errno = why;
}

int replace_file(const std::string& path, const std::string& contents, ReplaceReport* report) {
    FileReplacement r;
    if (r.begin(path) == 0 && r.write(contents.data(), contents.size()) == 0 && r.commit() == 0)
        return 0;
    if (report)
        *report = r.report(path);
    return -1; // the temporary file goes with r; errno stays
}

int dos_replace_file(const char* dos_name, const std::string& contents, ReplaceReport* report) {
    if (!dos_name || !*dos_name || dos_is_device(dos_name)) {
        errno = EINVAL;
        if (report)
            *report = ReplaceReport{EINVAL, NotAFile::none, dos_name ? dos_name : "", false};
        return -1;
    }
    return replace_file(dos_resolve(dos_name), contents, report);
}

} // namespace dos
