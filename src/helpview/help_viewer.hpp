// The help viewer inside the label program: started like a program with an
// argument list (program name, mode letters and options, library name,
// topics), it finds the topics in the help library, unpacks them and pages
// them.
#pragma once

#include "helpview/member_header.hpp"

namespace helpview {

// 1 when the arguments are rejected, viewer_stopped after a fatal error (its
// message was shown until a key), otherwise error_count. The arguments from
// index 1 on are upper-cased in place.
int help_viewer(int count, char** arguments);
// "[" colour specification: letters B G R W N, "/" for the background,
// "+" and "*" for intense; may change viewer_attribute.
void parse_color_option(const char* text);
// Attribute of the character under the cursor.
int read_screen_attribute();

// Topic search over the library at library_path (at most 25 topics; 0
// shows every member); 0, or viewer_stopped when a fatal error ended it.
int find_topics(int count, char** topics);
int open_library();
int read_member_header(MemberHeader* header);
void close_library();

// Unpacks the member the library stands at into a temporary file, pages it
// and deletes it; 0, or viewer_stopped after a fatal error.
int show_member(const MemberHeader& header);

// The pager: 1 when the file cannot be opened, else 0.
int view_file(const char* name, const MemberHeader& header);
void center_text(char* text, int width);

} // namespace helpview
