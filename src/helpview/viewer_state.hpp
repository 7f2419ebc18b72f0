// The help viewer's shared state, its console messages, its text writer
// and its fatal stop.
#pragma once

#include "dos/dos_file.hpp"
#include "helpview/byte_stream.hpp"
#include "helpview/library_scan.hpp"
#include "helpview/member_header.hpp"

#include <memory>
#include <string>

namespace helpview {

inline constexpr std::size_t max_key_length = 80;
inline constexpr std::size_t max_path_length = 4096; // the longest Linux path

// Reads the open library file for the scan and the decoders.
struct DosFileSource : ByteSource {
    explicit DosFileSource(dos::DosFile& file) : file(&file) {}
    std::size_t read(unsigned char* buf, std::size_t max) override;
    bool skip(std::uint64_t n) override;
    dos::DosFile* file;
};

struct ViewerState {
    int viewer_attribute = 0x07;
    bool standard_headers = false; // once on, on for the rest of the run
    char data_key[max_key_length + 1] = {};
    char library_path[max_path_length + 1] = {};
    std::string temp_folder; // from HELPTEMP or TEMP; empty: current folder
    long error_count = 0;    // never reset

    // The open library (from open_library to close_library).
    dos::DosFile library;
    std::unique_ptr<DosFileSource> library_source;
    std::unique_ptr<ByteReader> library_reader;
    LibraryScan scan;
    MemberHeader header{};
};

ViewerState& viewer();
// Back to program start (for tests).
void reset_viewer();

// The folder for unpacked topics, from the program's environment at start:
// HELPTEMP when set (even empty), else TEMP, else none (the current
// folder). Kept across viewer resets.
void choose_help_temp_folder(const char* helptemp, const char* temp);
const std::string& help_temp_folder_setting();

// Console output at the cursor, printf-style; "\n" starts a new line.
void viewer_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for an error: adds 1 to error_count.
void viewer_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the text from (row, column) in viewer_attribute, wrapping at the
// end of a row and scrolling rows 0-23 at the bottom; leaves the cursor
// after it.
void help_write_at(int row, int column, const char* text);
int get_cursor_row();
int get_cursor_column();

// What a fatal error gives back through the viewer to show_help: the viewer
// stops, the program goes on.
inline constexpr int viewer_stopped = 3;

// A fatal error: writes the message at the cursor and leaves it on the screen
// until a key; result viewer_stopped.
int viewer_fatal(const char* message);

} // namespace helpview
