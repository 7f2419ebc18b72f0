// Comparing two DOS names by the file they open: device and inode.
#include "dos/dos_identity.hpp"

#include "dos/dos_file.hpp"

#include <sys/stat.h>

namespace dos {

namespace {
// A false return leaves nothing usable in st, so both callers test it before comparing fields.
bool identify(const char* name, struct stat* st) {
    if (!name || dos_is_device(name))
        return false;
    std::string path = dos_resolve(name);
    // stat follows symbolic links, so a link and its target compare as one file.
    return !path.empty() && ::stat(path.c_str(), st) == 0;
}
} // namespace

bool dos_same_file(const char* first, const char* second) {
    struct stat a, b;
    return identify(first, &a) && identify(second, &b) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool dos_names_open_file(const char* name, const DosFile& file) {
    struct stat a, b;
    // kind goes first because only a plain file has a descriptor for fstat to ask.
    return file.kind == DosFile::Kind::file && identify(name, &a) && ::fstat(file.fd.fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace dos
