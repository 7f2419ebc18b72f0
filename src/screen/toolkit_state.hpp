// The toolkit's own state: the video segment, the colours every screen uses,
// the insert/overwrite flag of the line editor, the help hook, and the
// profile that picks each program's variant of the toolkit.
#pragma once

#include <cstdint>

namespace screen {

// normal, reverse, intense; each a pair indexed by display_kind. The dialer
// has a single triple: it keeps display_kind 0 and uses the first column.
struct ColorSet {
    std::int16_t normal[2];
    std::int16_t reverse[2];
    std::int16_t intense[2];
};

enum class ProgramProfile { peltar, norvdial };

// Where each program puts the pieces that differ between the two builds.
struct Profile {
    ProgramProfile program;
    int status_row, status_col; // the line editor's mode text
    bool status_reverse; // mode text in reverse (else intense); blanked in reverse (else normal)
    bool centered_popup_title; // title centred with a blank each side (else from column + 2)
    int chart_top, chart_left, chart_bottom, chart_right, chart_first_row;
    bool chart_upper_digits;
    const char* chart_title; // nullptr for none
    bool uses_display_kind;  // detect_display sets display_kind
};

Profile peltar_profile();
Profile norvdial_profile();

using ShowHelpFn = void (*)(const char* topic);

struct ToolkitState {
    std::uint16_t video_segment; // 0 until detect_display ran
    int display_kind;            // 0 monochrome column, 1 colour column
    ColorSet colors;
    bool insert_mode;
    ShowHelpFn show_help;
    Profile profile;
};

ToolkitState& toolkit();
// Back to program start: no segment, the built-in colours, overwrite mode,
// no help, the given profile.
void reset_toolkit(const Profile& profile);

// The attributes of the current display_kind.
int normal_attr();
int reverse_attr();
int intense_attr();

// Calls the program's help hook, if any.
void show_help(const char* topic);

} // namespace screen
