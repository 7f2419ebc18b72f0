// The label program's help hook and the viewer's argument list.
#include "helpview/help_request.hpp"

#include "dos/dos_file.hpp"
#include "dos/program_path.hpp"
#include "helpview/help_viewer.hpp"
#include "helpview/viewer_state.hpp"
#include "host/video_memory.hpp"
#include "screen/primitives.hpp"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace helpview {

namespace {

constexpr const char* library_name = "NORVENLB";
constexpr const char* default_extension = ".HLP";

// size counts the NUL, so at most size - 1 characters are kept and the result is terminated even
// when the text is cut.
void copy_text(char* to, std::size_t size, const char* from) {
    std::size_t n = ::strnlen(from, size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// The name completed with the default extension: only a last component
// without an extension gets one.
void complete_library_path(const char* name) {
    char* path = viewer().library_path;
    copy_text(path, max_path_length + 1, name);
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            last = p + 1;
    // Only the part after the last separator is searched, so a dot in a folder name does not
    // count: "A.B\BOOK" becomes "A.B\BOOK.HLP". A path with no room for the extension is left as
    // it is.
    if (std::strchr(last, '.') == nullptr &&
        std::strlen(path) + std::strlen(default_extension) <= max_path_length)
        std::strcat(path, default_extension);
}

// The library in the current folder, else the one beside the executable,
// else the one installed with the program.
std::string library_argument() {
    // The extension is used for the existence test only. The name goes back without it, and
    // complete_library_path adds it later.
    std::string here = std::string(library_name) + default_extension;
    if (dos::dos_exists(here.c_str()))
        return library_name;
    // An empty folder is passed over, since "/" in front of the file name would look in the root.
    for (const std::string& folder : {dos::program_directory(), dos::program_data_directory()})
        if (!folder.empty() && dos::dos_exists((folder + "/" + here).c_str()))
            return folder + "/" + library_name;
    return library_name;
}

} // namespace

int read_screen_attribute() {
    return host::bios_read_attr();
}

// Letters add colour bits to the foreground until "/", then to the background. "W+/B" gives
// foreground 7 + 8 = 15 and background 1, so the attribute is 1 * 16 + 15 = 1Fh.
void parse_color_option(const char* text) {
    int foreground = 0, background = 0;
    int* building = &foreground;
    for (; *text && *text != ']'; ++text) {
        switch (std::toupper(static_cast<unsigned char>(*text))) {
        case 'B':
            *building |= 1;
            continue;
        case 'G':
            *building |= 2;
            continue;
        case 'R':
            *building |= 4;
            continue;
        case 'W':
            *building |= 7;
            continue;
        // Adds no bits, so N alone leaves its half at 0.
        case 'N':
            continue;
        case '/':
            building = &background;
            continue;
        // "+" and "*" each act on a fixed half, whichever side of the "/" they stand on.
        case '+':
            foreground |= 8;
            continue;
        case '*':
            background |= 8;
            continue;
        default:
            break;
        }
        break; // an unknown letter: the rest is ignored
    }
    // Equal halves would make the text invisible, so the attribute then stays as it was. An empty
    // specification ends here too, with both at 0.
    if (foreground != background)
        viewer().viewer_attribute = (background * 16 + foreground) & 0xFF;
}

// Sets up the shared viewer state from the arguments, then hands the topics to find_topics.
// Argument 1 holds the options, 2 the library and the rest the topics.
int help_viewer(int count, char** arguments) {
    ViewerState& v = viewer();
    // Set before the options are read, so that a colour option can replace it.
    v.viewer_attribute = read_screen_attribute();
    if (count < 3) {
        viewer_print("Need Parameters");
        return 1;
    }
    v.temp_folder = help_temp_folder_setting();

    // Must come before the option loop, which compares with capitals only. The key and the library
    // name are upper-cased with the rest, so the strings have to be writable.
    for (int i = 1; i < count; ++i)
        for (char* p = arguments[i]; *p; ++p)
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    complete_library_path(arguments[2]);

    v.data_key[0] = '\0';
    char command = 0;
    for (const char* p = arguments[1]; *p; ++p) {
        switch (*p) {
        case 'H':
            // A second H is refused as well, since command is already set.
            if (command != 0) {
                viewer_print("Cannot mix %c and %c", command, *p);
                return 1;
            }
            command = *p;
            break;
        case 'G':
            // The key is all that follows G, so G has to be the last option in the argument.
            copy_text(v.data_key, sizeof v.data_key, p + 1);
            // Stops on the last character, so that the loop's ++p lands on the NUL and not beyond
            // it.
            p += std::strlen(p) - 1;
            break;
        case 'C':
            v.standard_headers = true;
            break;
        case '[': {
            parse_color_option(p + 1);
            // Goes on after the "]"; without one the specification takes up the rest of the
            // argument.
            const char* close = std::strchr(p, ']');
            p = close != nullptr ? close : p + std::strlen(p) - 1;
            break;
        }
        case '-':
        case '/':
            break;
        default:
            viewer_print("\nUnknown Option (%c)\n", *p);
            return 1;
        }
    }
    if (command != 'H')
        return 1;
    // With exactly three arguments the topic count is 0, which shows every member.
    if (find_topics(count - 3, arguments + 3) != 0)
        return viewer_stopped;
    return static_cast<int>(v.error_count);
}

void show_help(const char* topic) {
    if (topic == nullptr || *topic == '\0')
        return;
    // When memory is short the help is simply not shown, and the screen has not been touched yet.
    std::unique_ptr<host::Cell[]> saved(new (std::nothrow) host::Cell[screen::saved_screen_cells]);
    if (!saved)
        return;
    screen::save_screen(saved.get());
    int row, col;
    std::uint16_t shape;
    host::bios_get_cursor(&row, &col, &shape);

    char program[] = "NORVHELP";
    char options[] = "H";
    std::string library = library_argument(); // upper-cased in place by the viewer
    char topic_arg[max_path_length + 1];
    // The viewer upper-cases its arguments in place, so the caller's constant text is copied; a
    // topic longer than max_path_length is cut.
    copy_text(topic_arg, sizeof topic_arg, topic);
    char* arguments[] = {program, options, library.data(), topic_arg};

    // Done before the viewer starts, because the viewer takes its first attribute from the
    // character under the cursor.
    screen::set_cursor(24, 0);
    help_viewer(4, arguments);

    screen::restore_screen(saved.get());
    // The caller's cursor too, so that an edit goes on where it was.
    screen::set_cursor(row, col);
}

} // namespace helpview
