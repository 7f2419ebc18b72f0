// The toolkit's own state: the video segment, the insert/overwrite flag of
// the line editor, the help hook, and the profile through which a program
// places the pieces that differ between programs and hands the toolkit its
// colours.
#pragma once

#include <cstdint>

namespace screen {

// The three attributes every screen uses (normal text and menu items;
// bar, input fields and messages; frames, titles and hot letters).
struct Colors {
    int normal, reverse, intense;
};

// What a program tells the toolkit about itself; each program supplies its
// own. The defaults put the line editor's mode text on row 23 in intense,
// menu titles from the third cell of the frame and the colour chart on rows
// 11-20 with lower-case digits, in the built-in colours.
struct Profile {
    int status_row = 23, status_col = 3; // the line editor's mode text
    bool status_reverse =
        false; // mode text in reverse (else intense); blanked in reverse (else normal)
    bool centered_popup_title =
        false; // title centred with a blank each side (else from column + 2)
    int chart_top = 11, chart_left = 7, chart_bottom = 20, chart_right = 72, chart_first_row = 12;
    bool chart_upper_digits = false;
    const char* chart_title = nullptr; // nullptr for none
    // The colours as the program has them now, asked at every use; nullptr
    // gives the built-in 07h / 70h / 0Fh.
    Colors (*colors)() = nullptr;
    // Told what detect_display found, for a program that keeps a display
    // kind of its own; may be nullptr.
    void (*display_detected)(bool monochrome) = nullptr;
};

using ShowHelpFn = void (*)(const char* topic);

struct ToolkitState {
    std::uint16_t video_segment; // 0 until detect_display ran
    bool insert_mode;
    ShowHelpFn show_help;
    Profile profile;
};

ToolkitState& toolkit();
// Back to program start: no segment, overwrite mode, no help, the given
// profile.
void reset_toolkit(const Profile& profile);

// The attributes the program's colours give now.
int normal_attr();
int reverse_attr();
int intense_attr();

// Calls the program's help hook, if any.
void show_help(const char* topic);

} // namespace screen
