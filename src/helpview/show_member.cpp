// One member on the screen: unpacked into a temporary file, paged, deleted.
#include "dos/dos_settings.hpp"
#include "dos/temp_file.hpp"
#include "helpview/help_viewer.hpp"
#include "helpview/unpack.hpp"
#include "helpview/viewer_state.hpp"
#include "screen/primitives.hpp"

#include <cstdio>
#include <string>

namespace helpview {

namespace {

// Unpacked data goes straight into the temporary file.
struct TempFileSink : ByteSink {
    explicit TempFileSink(dos::TempFile& file) : file(&file) {}
    bool write(const unsigned char* data, std::size_t size) override {
        return file->write(data, size) == 0;
    }
    dos::TempFile* file;
};

// "TMP", two letters, ".", three letters, the last letter running fastest:
// TMPAA.AAA, TMPAA.AAB, ... The first name free in the folder is taken.
bool create_temp_file(const std::string& folder, dos::TempFile& file) {
    std::string prefix = folder.empty() ? std::string() : folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    char name[] = "TMPAA.AAA";
    const int letters[] = {3, 4, 6, 7, 8};
    for (;;) {
        dos::CreateResult r = file.create(prefix + name);
        if (r == dos::CreateResult::created)
            return true;
        if (r == dos::CreateResult::failed)
            return false;
        int i = 4;
        while (i >= 0 && name[letters[i]] == 'Z')
            name[letters[i--]] = 'A';
        if (i < 0)
            return false;
        ++name[letters[i]];
    }
}

// Where the file goes when the chosen folder cannot take it (missing,
// read-only): the system's folder for temporary files.
std::string fallback_folder() {
    const std::string& folder = dos::dos_settings().temp_folder;
    return folder.empty() ? "/tmp" : folder;
}

// A fatal stop whose message starts at the beginning of row 23.
int fatal_on_row_23(const char* message) {
    screen::set_cursor(23, 0);
    return viewer_fatal(message);
}

// 0 when the member can be shown (a refused method or a CRC error shows what
// was unpacked), else viewer_stopped.
int report(const UnpackResult& r, const MemberHeader& header) {
    char text[96];
    switch (r.status) {
    case UnpackStatus::ok:
        return 0;
    case UnpackStatus::refused:
        viewer_error("Cannot unpack %s\n", header.name);
        return 0;
    case UnpackStatus::crc_error:
    case UnpackStatus::damaged:
        viewer_error("CRC Error (%s)\n", header.name);
        return 0;
    case UnpackStatus::write_failed:
        return fatal_on_row_23("Disk write fail (disk full?)\n");
    case UnpackStatus::out_of_memory:
        return fatal_on_row_23("Error 39\n");
    case UnpackStatus::tree_too_large:
        return viewer_fatal("Error 47");
    case UnpackStatus::bad_crunch_width:
        std::snprintf(text, sizeof text, "<8> Fails %d/%d", r.detail, 12);
        return viewer_fatal(text);
    }
    return 0;
}

} // namespace

int show_member(const MemberHeader& header) {
    ViewerState& v = viewer();
    dos::TempFile temp; // removed on every way out
    if (!create_temp_file(v.temp_folder, temp) && !create_temp_file(fallback_folder(), temp)) {
        v.library_reader->skip(header.packed_size);
        return 0;
    }
    TempFileSink sink(temp);
    UnpackResult r =
        unpack_member(*v.library_reader, sink, header, v.scan.member_method, v.data_key);
    int status = report(r, header);
    if (status == 0 && temp.close() != 0)
        status = fatal_on_row_23("Disk write fail (disk full?)\n");
    if (status == 0)
        view_file(temp.path.c_str(), header);
    temp.remove();
    return status;
}

} // namespace helpview
