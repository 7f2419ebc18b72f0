// DOS names onto Linux paths.
#include "dos/dos_file.hpp"
#include "host/cp437.hpp"
#include "host/utf8.hpp"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace dos {

namespace {

bool exists_as_written(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals component in any case, or "".
std::string find_any_case(const std::string& dir, const std::string& component) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
    if (!d)
        return {};
    while (dirent* entry = ::readdir(d.get()))
        if (::strcasecmp(entry->d_name, component.c_str()) == 0)
            return entry->d_name;
    return {};
}

// The name without its drive letter, backslashes turned into slashes and
// code page 437 letters into UTF-8, as Linux names spell them. A name that
// is UTF-8 already came from the system (the program's own folder), not
// from the keyboard, and keeps its letters.
std::string linux_spelling(const char* dos_name) {
    std::string dos = dos_name ? dos_name : "";
    if (dos.size() >= 2 && dos[1] == ':' && std::isalpha(static_cast<unsigned char>(dos[0])))
        dos.erase(0, 2);
    host::Utf8Check check;
    host::utf8_check(check, reinterpret_cast<const unsigned char*>(dos.data()), dos.size());
    bool cp437 = !host::utf8_check_passed(check);
    std::string name;
    for (char c : dos) {
        auto code = static_cast<unsigned char>(c);
        if (code >= 0x80 && cp437) {
            char utf8[3];
            name.append(utf8, static_cast<std::size_t>(host::cp437_to_utf8(code, utf8)));
        } else {
            name += c == '\\' ? '/' : c;
        }
    }
    return name;
}

} // namespace

std::string dos_resolve(const char* dos_name) {
    std::string name = linux_spelling(dos_name);
    std::string path = name.size() && name[0] == '/' ? "/" : "";
    bool matching = true; // once a component is missing, the rest stays as spelt
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string component = name.substr(start, slash - start);
        start = slash + 1;
        if (component.empty())
            continue;
        std::string dir = path;
        std::string candidate = path + component;
        if (matching && component != "." && component != ".." && !exists_as_written(candidate)) {
            std::string found = find_any_case(dir, component);
            if (!found.empty())
                candidate = path + found;
            else
                matching = false;
        }
        path = candidate;
        if (slash < name.size())
            path += '/';
    }
    return path;
}

bool dos_is_device(const char* dos_name) {
    std::string name = linux_spelling(dos_name);
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    for (const char* device : {"LPT1", "LPT2", "LPT3", "PRN", "NUL"})
        if (::strcasecmp(name.c_str(), device) == 0)
            return true;
    return false;
}

bool dos_exists(const char* dos_name) {
    if (dos_is_device(dos_name))
        return true;
    struct stat st;
    std::string path = dos_resolve(dos_name);
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

int dos_remove(const char* dos_name) {
    if (dos_is_device(dos_name))
        return -1;
    std::string path = dos_resolve(dos_name);
    return path.empty() || ::unlink(path.c_str()) != 0 ? -1 : 0;
}

} // namespace dos
