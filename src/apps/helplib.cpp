// helplib: builds, lists, tests and extracts help libraries (ARC archives,
// optionally with a text preamble and 87-byte member headers) with the same
// reader and decoders the label program's help viewer uses.
#include "dos/input_file.hpp"
#include "dos/replace_file.hpp"
#include "helpview/arc_crc.hpp"
#include "helpview/library_scan.hpp"
#include "helpview/pack_member.hpp"
#include "helpview/unpack.hpp"
#include "info_request.hpp"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace helpview;

namespace {

// Trouble found inside a library gives 1, while a file that cannot be read or written shares 2
// with a usage error. usage_text states the same values, so the two change together.
constexpr int exit_ok = 0;
constexpr int exit_damaged = 1;
constexpr int exit_usage = 2;

const char* usage_text =
    "usage: helplib build LIBRARY [--preamble FILE] [--method best|store|pack|squeeze|crunch]\n"
    "                     [--key KEY] FILE...\n"
    "       helplib list LIBRARY [--key KEY] [--standard-headers]\n"
    "       helplib test LIBRARY [--key KEY] [--standard-headers]\n"
    "       helplib extract LIBRARY [PATTERN...] [-d DIR] [--key KEY] [--standard-headers]\n"
    "--standard-headers reads 27-byte headers behind a preamble too.\n"
    "exit status: 0 all well, 1 a damaged library or member (or, extracting, a\n"
    "pattern that matches no member), 2 a usage or file error.\n";

// Gives back the usage status, so that a caller reports and leaves in one statement. File errors
// and running out of memory pass through here too and end with 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "helplib: %s\n", message.c_str());
    return exit_usage;
}

// Reads a library or an input file through the host's checks: only regular
// files and pipes that something writes into.
struct FileSource : ByteSource {
    explicit FileSource(dos::InputFile& f) : f(&f) {}
    std::size_t read(unsigned char* buf, std::size_t max) override { return f->read(buf, max); }
    bool skip(std::uint64_t n) override { return f->skip(n); }
    // Borrowed, not owned: the InputFile has to outlive the source and whatever reads through it.
    dos::InputFile* f;
};

// Unpacked data goes into the new file that replaces the old one.
struct ReplacementSink : ByteSink {
    explicit ReplacementSink(dos::FileReplacement& r) : r(&r) {}
    // The replacement's write gives 0 for success, turned round here into the true a ByteSink
    // gives.
    bool write(const unsigned char* data, std::size_t size) override {
        return r->write(data, size) == 0;
    }
    // Borrowed as well. The sink only writes; beginning, discarding and committing the replacement
    // stay with extract.
    dos::FileReplacement* r;
};

// Counts and checks the CRC without keeping the data.
struct DiscardSink : ByteSink {
    // Taking every block lets unpack_member run to the member's end, so that its status alone
    // decides whether the member is sound.
    bool write(const unsigned char*, std::size_t) override { return true; }
};

// Opens a file to read; on refusal *why says what is wrong with it.
bool open_for_reading(const std::string& path, dos::InputFile* in, std::string* why) {
    int error = 0;
    dos::InputRefusal refusal = dos::open_input_file(path, in, &error);
    if (refusal == dos::InputRefusal::none)
        return true;
    *why = path + ": " + dos::input_refusal_text(refusal, error);
    // *why is written only on refusal and starts with the path; callers put "cannot read " before
    // it.
    return false;
}

// A member's length is a 32-bit number: a longer input cannot be one.
constexpr std::size_t longest_member = 0xFFFFFFFFu;

// On false, *contents may hold the part read so far, so callers must not use it.
bool read_whole_file(const std::string& path, std::string* contents, std::string* why) {
    dos::InputFile in;
    if (!open_for_reading(path, &in, why))
        return false;
    contents->clear();
    unsigned char buf[65536];
    for (std::size_t n; (n = in.read(buf, sizeof buf)) > 0;) {
        // Checked before the append, so contents never passes the limit; an input of exactly
        // FFFFFFFFh bytes is still taken.
        if (contents->size() + n > longest_member) {
            *why = path + ": too large for a member";
            return false;
        }
        contents->append(reinterpret_cast<const char*>(buf), n);
    }
    return true;
}

std::string upper(std::string s) {
    // toupper is defined only for EOF and values an unsigned char can hold, so a byte of 80h or
    // above must not reach it as a negative char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A member name as it may go to a terminal: control bytes, C1 ones (80h-9Fh)
// included, become "?".
std::string shown(const char* name) {
    std::string s = name;
    for (char& c : s) {
        // Compared unsigned: where char is signed, each byte from 80h up would be negative, count
        // as below 20h and turn into "?".
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F))
            c = '?';
    }
    return s;
}

// A stored name that would leave the target folder, or that holds control
// bytes no DOS name has.
bool unsafe_name(const char* name) {
    // Both directions use this: build will not store such a name and extract will not write to it.
    // Both slashes count, whichever one the host uses. The last test compares text, since shown
    // gives a std::string: a name that shown would change holds a control byte.
    return *name == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
           std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr ||
           shown(name) != name;
}

// The DOS 8.3 name of a file: its base name up to 8 characters and its
// extension up to 3, upper-cased.
std::string member_name_for(const std::string& path) {
    std::string base = fs::path(path).filename().string();
    std::string stem = base, ext;
    // The stem ends at the first dot and the extension starts after the last, so what lies between
    // is dropped: "archive.tar.gz" gives "ARCHIVE.GZ". "notes." has an empty extension and gives
    // "NOTES". ".profile" has an empty stem and gives ".PRO", which build turns down.
    auto dot = base.find('.');
    if (dot != std::string::npos) {
        stem = base.substr(0, dot);
        ext = base.substr(base.rfind('.') + 1);
    }
    std::string name = upper(stem.substr(0, 8));
    if (!ext.empty())
        name += "." + upper(ext.substr(0, 3));
    return name;
}

// Packs the file's local modification time into two 16-bit DOS words: year since 1980, month and
// day; hour, minute and half seconds. 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 586Fh, and
// 13:45:30 gives 13 << 11 | 45 << 5 | 15 = 6DAFh. An odd second is rounded down.
void dos_date_time(const std::string& path, std::uint16_t* date, std::uint16_t* time) {
    std::error_code ec;
    auto stamp = fs::last_write_time(path, ec);
    // A file whose time cannot be read is stamped with the current time instead of failing the
    // build.
    std::time_t t =
        ec ? std::time(nullptr)
           : std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(stamp));
    std::tm local{};
    localtime_r(&t, &local);
    // The year field has no room for a negative number, so years before 1980 are stored as 1980;
    // month and day stay as they are.
    int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
    *date = static_cast<std::uint16_t>(year << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    *time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
}

const char* method_name(int method) {
    switch (method) {
    case method_stored:
        return "stored";
    case method_packed:
        return "packed";
    case method_squeezed:
        return "squeezed";
    case method_crunched:
        return "crunched";
    default:
        return "unknown";
    }
}

// The names are matched exactly, in lower case. An unknown one leaves *choice alone.
bool parse_method(const std::string& s, PackChoice* choice) {
    static const struct {
        const char* name;
        PackChoice choice;
    } table[] = {{"best", PackChoice::best},
                 {"store", PackChoice::store},
                 {"pack", PackChoice::pack},
                 {"squeeze", PackChoice::squeeze},
                 {"crunch", PackChoice::crunch}};
    for (const auto& entry : table)
        if (s == entry.name) {
            *choice = entry.choice;
            return true;
        }
    return false;
}

// Puts the whole library together in memory and writes it in one replacement at the end, so an
// input that cannot be read or named ends the build before the old library is touched. Members are
// stored in the order of the arguments.
int build(const std::string& library, const std::vector<std::string>& args) {
    // The key is upper-cased here and in parse_read_options. Both must treat it alike, or a
    // library could not be read back with the key it was built with.
    std::string preamble_path, key;
    PackChoice choice = PackChoice::best;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last, without its value, falls through to the "--" test and is reported
        // as incomplete. A value is taken whatever it looks like, and an argument with a single
        // dash counts as a file.
        bool has_value = i + 1 < args.size();
        if (a == "--preamble" && has_value)
            preamble_path = args[++i];
        else if (a == "--key" && has_value)
            key = upper(args[++i]);
        else if (a == "--method" && has_value) {
            if (!parse_method(args[++i], &choice))
                return fail("unknown method " + args[i]);
        } else if (a.rfind("--", 0) == 0)
            return fail("unknown or incomplete option " + a);
        else
            files.push_back(a);
    }
    if (files.empty())
        return fail("build needs at least one file");

    MemorySink out;
    // One flag for the whole library: with a preamble, each member is written with the extended
    // header.
    bool extended = !preamble_path.empty();
    if (extended) {
        std::string preamble, why;
        if (!read_whole_file(preamble_path, &preamble, &why))
            return fail("cannot read " + why);
        // The reader takes the first Ctrl-Z for the first member and a
        // library that starts with one for a plain archive.
        if (preamble.empty() || preamble.find('\x1A') != std::string::npos)
            return fail("the preamble must be non-empty and hold no Ctrl-Z: " + preamble_path);
        // The preamble goes in first and unchanged; the members follow straight after it.
        out.bytes = preamble;
    }
    std::set<std::string> names;
    for (const std::string& path : files) {
        std::string contents, why;
        if (!read_whole_file(path, &contents, &why))
            return fail("cannot read " + why);
        std::string name = member_name_for(path);
        // A name extract would refuse never goes into a library.
        if (name.empty() || name[0] == '.' || unsafe_name(name.c_str()))
            return fail("no member name can be made from " + shown(path.c_str()));
        // Names are compared after shortening and upper-casing, so different files can clash:
        // "longfile1.txt" and "longfile2.txt" both become "LONGFILE.TXT".
        if (!names.insert(name).second)
            return fail("two files give the member name " + name);
        MemberHeader header{};
        // member_name_for gives at most 8 + 1 + 3 = 12 characters, so 13 bytes are copied at most,
        // the closing NUL included.
        std::memcpy(header.name, name.c_str(), name.size() + 1);
        dos_date_time(path, &header.date, &header.time);
        // Taken over the plain contents, before packing and keying, so it depends on neither the
        // method nor the key.
        header.crc =
            crc16(reinterpret_cast<const unsigned char*>(contents.data()), contents.size());
        header.unpacked_length = static_cast<std::uint32_t>(contents.size());
        // The key goes over the packed bytes, so packing has to come first.
        PackedMember member = pack_member(contents, choice);
        apply_key(member.data, key.c_str());
        write_member(out, header, member, extended);
    }
    // Without the end marker, walk would report the library as cut off.
    write_library_end(out);
    if (dos::replace_file(library, out.bytes) != 0)
        return fail("cannot write " + library + ": " + std::strerror(errno));
    return exit_ok;
}

// Walks the library, calling visit for every member header with the reader
// at its stored data; visit must consume or skip the data. Scan trouble is
// reported on the error output; the result says whether there was any.
template <typename Visit>
int walk(const std::string& library, bool standard_headers, bool* troubled, Visit visit) {
    // Each object below points to the one before it: the reader to the source, the source to the
    // file. Declared in this order, they are destroyed in the reverse one, and none outlives what
    // it reads from.
    dos::InputFile in;
    std::string why;
    if (!open_for_reading(library, &in, &why))
        return fail("cannot read " + why);
    FileSource source(in);
    ByteReader reader(source);
    LibraryScan scan;
    scan.reader = &reader;
    scan.standard_headers = standard_headers;
    begin_library(scan);
    MemberHeader header;
    ScanNotes notes;
    *troubled = false;
    for (;;) {
        // The notes are reported before got is tested, because the read that finds no further
        // member may be the one that met the trouble.
        int got = read_member_header(scan, &header, &notes);
        bool noted = notes.bad_entry || notes.bad_header || notes.unreadable;
        // The file ended where a member or the end marker should follow.
        bool cut_off = reader.ended && !notes.not_help_file &&
                       ((notes.bad_entry && notes.skipped == 0) ||
                        (!got && !noted && scan.member_method != method_end));
        // One message at most from this chain: a cut-off library may carry bad_entry too, and "0
        // bytes skipped" would tell the user nothing.
        if (notes.not_help_file)
            std::fprintf(stderr, "helplib: %s holds no members\n", library.c_str());
        else if (cut_off)
            std::fprintf(stderr, "helplib: %s is cut off before its end marker\n", library.c_str());
        else if (notes.bad_entry)
            std::fprintf(stderr, "helplib: damaged entry, %ld bytes skipped\n", notes.skipped);
        if (notes.bad_header)
            std::fprintf(stderr, "helplib: damaged header in %s\n", library.c_str());
        if (notes.unreadable)
            std::fprintf(stderr, "helplib: cannot read %s (method %d)\n",
                         shown(notes.unreadable_name).c_str(), scan.member_method);
        *troubled = *troubled || noted || cut_off;
        if (!got)
            break;
        // A member that fails does not stop the walk; the ones behind it are still visited, and
        // the failure is kept in *troubled.
        if (!visit(reader, header, scan.member_method))
            *troubled = true;
    }
    // Trouble inside the library still gives exit_ok here. Only a library that cannot be opened
    // gives another result, so callers look at both this and *troubled.
    return exit_ok;
}

struct ReadOptions {
    std::string key;
    bool standard_headers = false;
    std::string dir = ".";
    std::vector<std::string> patterns;
};

// Shared by list, test and extract; -d and patterns are taken only when extracting. A pattern
// cannot start with "-", and an option without its value is refused. On false, *o may be partly
// filled, and the callers give up.
bool parse_read_options(const std::vector<std::string>& args, bool extracting, ReadOptions* o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool has_value = i + 1 < args.size();
        if (a == "--key" && has_value)
            o->key = upper(args[++i]);
        else if (a == "--standard-headers")
            o->standard_headers = true;
        else if (extracting && a == "-d" && has_value)
            o->dir = args[++i];
        else if (extracting && a.rfind("-", 0) != 0)
            o->patterns.push_back(a);
        else
            return false;
    }
    return true;
}

// The default covers the statuses not named here, reported together as damaged data.
const char* status_text(UnpackStatus status) {
    switch (status) {
    case UnpackStatus::ok:
        return "ok";
    case UnpackStatus::refused:
        return "method not supported";
    case UnpackStatus::crc_error:
        return "CRC error";
    case UnpackStatus::write_failed:
        return "write failed";
    case UnpackStatus::out_of_memory:
        return "out of memory";
    default:
        return "damaged data";
    }
}

void print_list_heading() {
    std::printf("%-12s  %-8s  %10s  %10s  %s\n", "Name", "Method", "Stored", "Length", "CRC");
}

int list(const std::string& library, const std::vector<std::string>& args) {
    ReadOptions options;
    if (!parse_read_options(args, false, &options))
        return fail("bad arguments to list");
    // walk sets this only after the library is opened, so rc has to be tested before it is read.
    // The same holds in test and extract.
    bool troubled;
    bool heading = false;
    int rc = walk(library, options.standard_headers, &troubled,
                  [&](ByteReader& reader, const MemberHeader& h, int method) {
                      // The heading waits for the first member, so a library that cannot be opened
                      // prints none. One that opens but has no members gets it after the walk.
                      if (!heading)
                          print_list_heading();
                      heading = true;
                      std::printf("%-12s  %-8s  %10lu  %10lu  %04X\n", shown(h.name).c_str(),
                                  method_name(method), static_cast<unsigned long>(h.packed_size),
                                  static_cast<unsigned long>(h.unpacked_length), h.crc);
                      // Only header fields are printed and the packed data is passed over, so a
                      // CRC error inside a member does not show here; test finds those.
                      reader.skip(h.packed_size);
                      return true;
                  });
    if (rc != exit_ok)
        return rc;
    if (!heading)
        print_list_heading();
    return troubled ? exit_damaged : exit_ok;
}

int test(const std::string& library, const std::vector<std::string>& args) {
    ReadOptions options;
    if (!parse_read_options(args, false, &options))
        return fail("bad arguments to test");
    bool troubled;
    int rc = walk(library, options.standard_headers, &troubled,
                  [&](ByteReader& reader, const MemberHeader& h, int method) {
                      DiscardSink sink;
                      // Unpacks the member in full, as extract does, and only drops the output.
                      // Sound members print nothing.
                      UnpackResult r = unpack_member(reader, sink, h, method, options.key.c_str());
                      bool sound = r.status == UnpackStatus::ok;
                      if (!sound)
                          std::printf("%s: %s\n", shown(h.name).c_str(), status_text(r.status));
                      return sound;
                  });
    if (rc != exit_ok)
        return rc;
    return troubled ? exit_damaged : exit_ok;
}

// Whether the member is to be extracted; marks every pattern it matches.
bool wanted(const MemberHeader& h, const std::vector<std::string>& patterns,
            std::vector<bool>* matched) {
    if (patterns.empty())
        return true;
    bool any = false;
    // No early exit at the first match: a later pattern matching the same member must be marked
    // too, or extract would report it as matching nothing.
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // match_name is handed writable buffers, so each call gets fresh copies and the header and
        // the patterns stay as they were.
        char name[member_name_field];
        std::memcpy(name, h.name, sizeof name);
        std::string pattern = patterns[i];
        if (match_name(name, pattern.data()))
            any = (*matched)[i] = true;
    }
    return any;
}

int extract(const std::string& library, const std::vector<std::string>& args) {
    ReadOptions options;
    if (!parse_read_options(args, true, &options))
        return fail("bad arguments to extract");
    std::error_code ec;
    // The target folder has to exist already; it is not created. Checking first means no library
    // is read in vain.
    if (!fs::is_directory(options.dir, ec))
        return fail("no such folder " + options.dir);
    bool troubled;
    // Kept apart from troubled, because a file that cannot be written ends with another status
    // than a damaged member.
    bool io_failed = false;
    // One mark for each pattern. Without patterns it is empty, wanted takes every member, and the
    // loop after the walk has nothing to report.
    std::vector<bool> matched(options.patterns.size());
    int rc = walk(library, options.standard_headers, &troubled,
                  [&](ByteReader& reader, const MemberHeader& h, int method) {
                      if (!wanted(h, options.patterns, &matched)) {
                          reader.skip(h.packed_size);
                          return true;
                      }
                      // Tested after wanted, so a bad name matters only for a member that was
                      // asked for. Its data is skipped to bring the reader to the next header, and
                      // the false result leads to exit status 1.
                      if (unsafe_name(h.name)) {
                          std::fprintf(stderr, "helplib: refusing member name %s\n",
                                       shown(h.name).c_str());
                          reader.skip(h.packed_size);
                          return false;
                      }
                      // A member that fails its check never replaces a file;
                      // one never lands outside the folder through a link.
                      std::string target = (fs::path(options.dir) / h.name).string();
                      dos::FileReplacement out;
                      // Begun before unpacking, so a target that cannot be written costs only a
                      // skip of the packed data.
                      if (out.begin(target, dos::Links::refuse) != 0) {
                          std::string why = dos::replace_failure_text(out.report(target));
                          io_failed = true;
                          reader.skip(h.packed_size);
                          std::fprintf(stderr, "helplib: cannot write %s: %s\n", target.c_str(),
                                       why.c_str());
                          return false;
                      }
                      ReplacementSink sink(out);
                      UnpackResult r = unpack_member(reader, sink, h, method, options.key.c_str());
                      // write_failed is left to the next test: it is trouble with the target file,
                      // while the other failures lie in the member or in unpacking it.
                      if (r.status != UnpackStatus::ok && r.status != UnpackStatus::write_failed) {
                          out.discard();
                          std::printf("%s: %s, not extracted\n", shown(h.name).c_str(),
                                      status_text(r.status));
                          return false;
                      }
                      // The order matters: commit runs only if the unpacking went well, because a
                      // failed write ends the test before it. Until the commit, the old file stays
                      // in place.
                      if (r.status == UnpackStatus::write_failed || out.commit() != 0) {
                          io_failed = true;
                          std::fprintf(stderr, "helplib: cannot write %s\n", target.c_str());
                          return false;
                      }
                      return true;
                  });
    if (rc != exit_ok)
        return rc;
    // Known only after the whole library has been walked, since the last member may still match.
    for (std::size_t i = 0; i < matched.size(); ++i)
        if (!matched[i]) {
            std::fprintf(stderr, "helplib: no member matches %s\n", options.patterns[i].c_str());
            troubled = true;
        }
    // A file error goes before damage: if one member is damaged and another cannot be written, the
    // status is 2.
    if (io_failed)
        return exit_usage;
    return troubled ? exit_damaged : exit_ok;
}

// An unknown command prints the usage and leaves the library unopened.
int run_command(const std::string& command, const std::string& library,
                const std::vector<std::string>& rest) {
    if (command == "build")
        return build(library, rest);
    if (command == "list")
        return list(library, rest);
    if (command == "test")
        return test(library, rest);
    if (command == "extract")
        return extract(library, rest);
    std::fputs(usage_text, stderr);
    return exit_usage;
}

// Running out of memory (a huge input, a huge library) is a message, not an
// abort.
int run_guarded(const std::string& command, const std::string& library,
                const std::vector<std::string>& rest) {
    try {
        return run_command(command, library, rest);
    } catch (const std::bad_alloc&) {
        // Ends with status 2, like a file error. In build, the pieces are gathered in memory
        // before the library is replaced, so running out there leaves the old one as it was.
        return fail("out of memory");
    }
}

} // namespace

int main(int argc, char** argv) {
    // A negative status means that the arguments asked for no such information and the program
    // goes on; any other is the exit status.
    if (int status = apps::answer_info_request(argc, argv, "helplib"); status >= 0)
        return status;
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0)) {
        std::fputs(apps::help_text, stdout);
        return exit_ok;
    }
    // Each command needs a library name, so fewer than two arguments cannot be a valid call.
    if (argc < 3) {
        std::fputs(usage_text, stderr);
        return exit_usage;
    }
    std::string command = argv[1];
    std::string library = argv[2];
    // With argc at least 3, argv + 3 is at most the end of the arguments; "helplib list LIBRARY"
    // gives an empty list.
    std::vector<std::string> rest(argv + 3, argv + argc);
    return run_guarded(command, library, rest);
}
