// What the file-reading fuzzers share: a scratch folder made once per process
// and removed at exit, the input written into it as a file, reading a file
// back, and a check that stops the run like a crash so that libFuzzer keeps
// the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fuzz {

// Names handed to the programs are DOS names of at most 41 characters, so
// the folder is short; its letters are upper case because the merge file
// reader upper-cases the name it is given. A memory file system is used
// where there is one: the programs write their files through fsync.
struct ScratchFolder;
// The folder once it is made, so that a failed check can remove it too.
inline ScratchFolder* made_scratch_folder = nullptr;

struct ScratchFolder {
    ScratchFolder() {
        std::error_code error;
        std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        for (const std::filesystem::path& base :
             {std::filesystem::path("/dev/shm"), temp, std::filesystem::path("/tmp")}) {
            if (base.empty() || base.string().size() > 12)
                continue;
            for (unsigned n = 0; n < 1000; ++n) {
                path = base / ("FUZZ" + std::to_string(n));
                if (std::filesystem::create_directory(path, error)) {
                    made_scratch_folder = this;
                    return;
                }
                if (error)
                    break; // not a place to write in; the next one
            }
        }
        std::fprintf(stderr, "fuzz: cannot make a scratch folder\n");
        std::abort();
    }
    ~ScratchFolder() { remove(); }
    void remove() const {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path path;
};

// The full name of a file in the scratch folder.
inline std::string scratch_file(const char* name) {
    static const ScratchFolder folder;
    return (folder.path / name).string();
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A broken promise of the code under test: reported and ended like a crash.
inline void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: check failed: %s\n", what);
    if (made_scratch_folder)
        made_scratch_folder->remove();
    std::abort();
}

} // namespace fuzz
